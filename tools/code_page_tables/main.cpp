// code_page_tables: prints platform/gb18030_tables.cpp, the GB18030 and GBK
// tables as glibc's iconv maps them, after checking that iconv's mapping has
// the shape the tables describe (gb18030_tables.h). Any surprise is reported
// on stderr and ends the run with status 1, so a glibc that maps differently
// cannot slip a table in that the converter would misread.
#include <gnu/libc-version.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gb18030_tables.h"

namespace {

using namespace qm::platform::gb18030;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "code_page_tables: %s\n", why.c_str());
  std::exit(1);
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Reads one character of an encoding through iconv.
class Decoder {
 public:
  explicit Decoder(const char* encoding) : descriptor_(iconv_open("UTF-32BE", encoding)) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) fail(std::string("no iconv for ") + encoding);
  }
  ~Decoder() { iconv_close(descriptor_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // The character the bytes stand for, if they are exactly one character.
  std::optional<std::uint32_t> decode(const std::string& bytes) {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    unsigned char out[16];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPosition = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(descriptor_, &in, &inLeft, &outPosition, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0 || sizeof out - outLeft != 4) {
      return std::nullopt;
    }
    return std::uint32_t{out[0]} << 24 | std::uint32_t{out[1]} << 16 | std::uint32_t{out[2]} << 8 |
           out[3];
  }

 private:
  iconv_t descriptor_;
};

std::string twoBytes(int cell) {
  const std::uint16_t code = cellCode(cell);
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string fourBytes(std::uint32_t number) {
  return {static_cast<char>(0x81 + number / 12600), static_cast<char>(0x30 + number / 1260 % 10),
          static_cast<char>(0x81 + number / 10 % 126), static_cast<char>(0x30 + number % 10)};
}

struct Tables {
  std::vector<std::uint16_t> twoByte;
  std::vector<CellCharacter> twoByteBeyondBmp;
  std::vector<FourByteRun> fourByteBmpRuns;
  std::vector<CellRun> cellsMissingFromGbk;
  std::vector<SingleByteCharacter> gbkSingleBytes;
};

void readTwoByte(Decoder& gb18030, Tables& tables) {
  for (int byte = 0; byte < 0x100; ++byte) {
    const auto character = gb18030.decode(std::string(1, static_cast<char>(byte)));
    if (byte < 0x80 ? character != static_cast<std::uint32_t>(byte) : character.has_value()) {
      fail("GB18030 byte " + hex(byte) + " is not what its one-byte form says");
    }
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    const auto character = gb18030.decode(twoBytes(cell));
    if (!character || *character == 0 || *character > kLastCodePoint) {
      fail("GB18030 cell " + hex(cellCode(cell)) + " holds no character");
    }
    if (*character < kFirstSupplementary) {
      tables.twoByte.push_back(static_cast<std::uint16_t>(*character));
    } else {
      tables.twoByte.push_back(0);
      tables.twoByteBeyondBmp.push_back({static_cast<std::uint16_t>(cell), *character});
    }
  }
}

void readFourByte(Decoder& gb18030, Tables& tables) {
  for (std::uint32_t number = 0; number < kFourByteBmpCount; ++number) {
    const auto character = gb18030.decode(fourBytes(number));
    if (!character) continue;
    if (*character < 0x80 || *character >= kFirstSupplementary) {
      fail("four-byte form " + hex(number) + " holds " + hex(*character) + ", not a BMP character");
    }
    auto& runs = tables.fourByteBmpRuns;
    if (!runs.empty() && runs.back().firstNumber + runs.back().count == number &&
        runs.back().firstCodePoint + runs.back().count == *character) {
      ++runs.back().count;
    } else {
      runs.push_back(
          {static_cast<std::uint16_t>(number), 1, static_cast<std::uint16_t>(*character)});
    }
  }
  const std::uint32_t supplementaryEnd =
      kFourByteSupplementaryFirst + (kLastCodePoint + 1 - kFirstSupplementary);
  for (std::uint32_t number = kFourByteBmpCount; number < kLeadCount * 12600; ++number) {
    const auto character = gb18030.decode(fourBytes(number));
    const bool supplementary = number >= kFourByteSupplementaryFirst && number < supplementaryEnd;
    const std::uint32_t expected = number - kFourByteSupplementaryFirst + kFirstSupplementary;
    if (supplementary ? character != expected : character.has_value()) {
      fail("four-byte form " + hex(number) + " is not where the linear ranges put it");
    }
  }
}

void readGbk(Decoder& gbk, Tables& tables) {
  auto& missing = tables.cellsMissingFromGbk;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const auto character = gbk.decode(twoBytes(cell));
    const std::uint32_t inGb18030 = tables.twoByte[cell];
    if (character && *character != inGb18030) {
      fail("GBK cell " + hex(cellCode(cell)) + " differs from GB18030's");
    }
    if (character) continue;
    if (!missing.empty() && missing.back().last + 1 == cell) {
      ++missing.back().last;
    } else {
      missing.push_back({static_cast<std::uint16_t>(cell), static_cast<std::uint16_t>(cell)});
    }
  }
  for (int byte = 0; byte < 0x100; ++byte) {
    const auto character = gbk.decode(std::string(1, static_cast<char>(byte)));
    if (byte < 0x80) {
      if (character != static_cast<std::uint32_t>(byte))
        fail("GBK byte " + hex(byte) + " is not ASCII");
    } else if (character) {
      if (*character >= kFirstSupplementary) fail("GBK byte " + hex(byte) + " lies beyond the BMP");
      tables.gbkSingleBytes.push_back(
          {static_cast<unsigned char>(byte), static_cast<std::uint16_t>(*character)});
    }
  }
}

void print(const Tables& tables) {
  std::printf(
      "// GB18030 and GBK as glibc %s's iconv maps them, written by\n"
      "// tools/code_page_tables; do not edit (gb18030_tables.h says how to\n"
      "// regenerate it and how the tables are laid out).\n"
      "#include \"platform/gb18030_tables.h\"\n\n"
      "namespace qm::platform::gb18030 {\n\n",
      gnu_get_libc_version());

  std::printf("const std::uint16_t kTwoByte[kCellCount] = {\n");
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (cell % kTrailCount == 0) std::printf("    // lead 0x%02X\n", 0x81 + cell / kTrailCount);
    const bool lineStart = cell % kTrailCount % 10 == 0;
    const bool lineEnd = cell % kTrailCount % 10 == 9 || cell % kTrailCount == kTrailCount - 1;
    std::printf("%s0x%04X,%s", lineStart ? "    " : "", tables.twoByte[cell], lineEnd ? "\n" : " ");
  }
  std::printf("};\n\n");

  std::printf("namespace {\n\nconstexpr CellCharacter kTwoByteBeyondBmpData[] = {\n");
  for (const auto& entry : tables.twoByteBeyondBmp) {
    std::printf("    {%d, 0x%X},  // 0x%04X\n", entry.cell, entry.codePoint, cellCode(entry.cell));
  }
  std::printf("};\n\nconstexpr FourByteRun kFourByteBmpRunsData[] = {\n");
  for (const auto& run : tables.fourByteBmpRuns) {
    std::printf("    {%d, %d, 0x%04X},\n", run.firstNumber, run.count, run.firstCodePoint);
  }
  std::printf("};\n\nconstexpr CellRun kCellsMissingFromGbkData[] = {\n");
  for (const auto& run : tables.cellsMissingFromGbk) {
    std::printf("    {%d, %d},  // 0x%04X-0x%04X\n", run.first, run.last, cellCode(run.first),
                cellCode(run.last));
  }
  std::printf("};\n\nconstexpr SingleByteCharacter kGbkSingleBytesData[] = {\n");
  for (const auto& entry : tables.gbkSingleBytes) {
    std::printf("    {0x%02X, 0x%04X},\n", entry.byte, entry.codePoint);
  }
  std::printf(
      "};\n\n}  // namespace\n\n"
      "const std::span<const CellCharacter> kTwoByteBeyondBmp(kTwoByteBeyondBmpData);\n"
      "const std::span<const FourByteRun> kFourByteBmpRuns(kFourByteBmpRunsData);\n"
      "const std::span<const CellRun> kCellsMissingFromGbk(kCellsMissingFromGbkData);\n"
      "const std::span<const SingleByteCharacter> kGbkSingleBytes(kGbkSingleBytesData);\n\n"
      "}  // namespace qm::platform::gb18030\n");
}

}  // namespace

int main() {
  Decoder gb18030("GB18030");
  Decoder gbk("GBK");
  Tables tables;
  readTwoByte(gb18030, tables);
  readFourByte(gb18030, tables);
  readGbk(gbk, tables);
  print(tables);
  return 0;
}
