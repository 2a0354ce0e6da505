// The converters against glibc's iconv, whose mapping they must give exactly:
// every one-, two- and four-byte BMP code, every BMP character, the
// supplementary planes at a stride and malformed input of every kind.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace qm::platform {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1))
      ADD_FAILURE() << "no iconv from " << from << " to " << to;
  }
  ~Iconv() {
    if (descriptor_ != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Nothing when iconv refuses the text: invalid, unmappable or cut short.
  std::optional<std::string> convert(std::string_view text) {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPosition = out.data();
    std::size_t outLeft = out.size();
    if (iconv(descriptor_, &in, &inLeft, &outPosition, &outLeft) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  iconv_t descriptor_;
};

using Converter = Result<std::string> (*)(std::string_view);

struct Direction {
  const char* name;
  Converter convert;
  const char* to;
  const char* from;
};

const Direction kFromCodePage[] = {
    {"GB18030", gb18030ToUtf8, "UTF-8", "GB18030"},
    {"GBK", gbkToUtf8, "UTF-8", "GBK"},
};
const Direction kToCodePage[] = {
    {"GB18030", utf8ToGb18030, "GB18030", "UTF-8"},
    {"GBK", utf8ToGbk, "GBK", "UTF-8"},
};

std::string hexBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// Converts every input both ways, counting (and showing the first few of)
// the inputs where ours and iconv's disagree.
void expectSameAsIconv(const Direction& direction, const std::vector<std::string>& inputs) {
  Iconv reference(direction.to, direction.from);
  int differences = 0;
  for (const auto& input : inputs) {
    auto expected = reference.convert(input);
    // iconv drops a Unicode tag character (U+E0000-U+E007F) that the target
    // cannot hold instead of refusing it; the converters never drop a
    // character, so for them it is a character the target lacks.
    if (expected && expected->empty() && !input.empty()) expected.reset();
    const auto actual = direction.convert(input);
    const bool same = expected ? actual.ok() && *actual == *expected : !actual.ok();
    if (same) continue;
    if (++differences <= 5) {
      ADD_FAILURE() << direction.from << " -> " << direction.to << " of " << hexBytes(input)
                    << ": iconv " << (expected ? hexBytes(*expected) : "refuses") << ", ours "
                    << (actual.ok() ? hexBytes(*actual) : "refuses");
    }
  }
  EXPECT_EQ(differences, 0) << direction.from << " -> " << direction.to;
}

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (const int value : values) text += static_cast<char>(value);
  return text;
}

// GB18030's four-byte form of a linear number counted from 0x81308130.
std::string fourByteForm(std::uint32_t number) {
  return bytes({static_cast<int>(0x81 + number / 12600),
                static_cast<int>(0x30 + number / 1260 % 10),
                static_cast<int>(0x81 + number / 10 % 126), static_cast<int>(0x30 + number % 10)});
}

std::string utf8Of(std::uint32_t codePoint) {
  if (codePoint < 0x80) return bytes({static_cast<int>(codePoint)});
  if (codePoint < 0x800) {
    return bytes(
        {static_cast<int>(0xC0 | codePoint >> 6), static_cast<int>(0x80 | (codePoint & 0x3F))});
  }
  if (codePoint < 0x10000) {
    return bytes({static_cast<int>(0xE0 | codePoint >> 12),
                  static_cast<int>(0x80 | (codePoint >> 6 & 0x3F)),
                  static_cast<int>(0x80 | (codePoint & 0x3F))});
  }
  return bytes({static_cast<int>(0xF0 | codePoint >> 18),
                static_cast<int>(0x80 | (codePoint >> 12 & 0x3F)),
                static_cast<int>(0x80 | (codePoint >> 6 & 0x3F)),
                static_cast<int>(0x80 | (codePoint & 0x3F))});
}

// Every single byte and every byte pair that starts with a lead byte: all
// two-byte characters, the bytes no trail may be, the text cut after its lead
// and GBK's one-byte euro sign.
TEST(CodePage, EveryOneAndTwoByteCodeReadsAsIconvReadsIt) {
  std::vector<std::string> inputs;
  for (int first = 0; first < 0x100; ++first) {
    inputs.push_back(bytes({first}));
    if (first < 0x81 || first == 0xFF) continue;
    for (int second = 0; second < 0x100; ++second) inputs.push_back(bytes({first, second}));
  }
  for (const auto& direction : kFromCodePage) expectSameAsIconv(direction, inputs);
}

// Every four-byte form of the BMP numbers and past them, the supplementary
// planes at a stride with their ends, and forms whose third or fourth byte is
// out of range or missing.
TEST(CodePage, FourByteCodesReadAsIconvReadsThem) {
  std::vector<std::string> inputs;
  for (std::uint32_t number = 0; number < 39420 + 2000; ++number)
    inputs.push_back(fourByteForm(number));
  const std::uint32_t supplementaryFirst = 189000;
  const std::uint32_t supplementaryEnd = supplementaryFirst + 0x100000;
  for (std::uint32_t number = supplementaryFirst - 100; number < supplementaryEnd + 100;
       number += 97) {
    inputs.push_back(fourByteForm(number));
  }
  for (const std::uint32_t number : {supplementaryFirst - 1, supplementaryFirst,
                                     supplementaryEnd - 1, supplementaryEnd, 126U * 12600 - 1}) {
    inputs.push_back(fourByteForm(number));
  }
  for (const int first : {0x81, 0x84, 0x85, 0x90, 0xE3, 0xFE}) {
    for (const int third : {0x00, 0x30, 0x80, 0x81, 0xFE, 0xFF}) {
      for (const int fourth : {0x2F, 0x30, 0x39, 0x3A, 0x81})
        inputs.push_back(bytes({first, 0x30, third, fourth}));
      inputs.push_back(bytes({first, 0x30, third}));
    }
    inputs.push_back(bytes({first, 0x30}));
  }
  for (const auto& direction : kFromCodePage) expectSameAsIconv(direction, inputs);
}

// Every BMP character (the surrogates written as UTF-8 would write them, which
// is not valid UTF-8), the supplementary planes at a stride with the
// characters GB18030 holds in two-byte cells, and malformed UTF-8.
TEST(CodePage, EveryBmpCharacterIsWrittenAsIconvWritesIt) {
  std::vector<std::string> inputs;
  for (std::uint32_t codePoint = 0; codePoint < 0x10000; ++codePoint)
    inputs.push_back(utf8Of(codePoint));
  for (std::uint32_t codePoint = 0x10000; codePoint <= 0x10FFFF; codePoint += 61)
    inputs.push_back(utf8Of(codePoint));
  for (const std::uint32_t codePoint :
       {0x20087U, 0x20089U, 0x200CCU, 0x215D7U, 0x2298FU, 0x241FEU, 0x10FFFFU}) {
    inputs.push_back(utf8Of(codePoint));
  }
  const std::string malformed[] = {
      bytes({0x80}),
      bytes({0xBF}),
      bytes({0xC0, 0x80}),
      bytes({0xC1, 0xBF}),
      bytes({0xC2}),
      bytes({0xC2, 0x41}),
      bytes({0xE0, 0x80, 0x80}),
      bytes({0xE0, 0x9F, 0xBF}),
      bytes({0xE4, 0xB8}),
      bytes({0xED, 0xBF, 0xBF}),
      bytes({0xF0, 0x80, 0x80, 0x80}),
      bytes({0xF0, 0x8F, 0xBF, 0xBF}),
      bytes({0xF0, 0x9F, 0x98}),
      bytes({0xF4, 0x90, 0x80, 0x80}),
      bytes({0xF5, 0x80, 0x80, 0x80}),
      bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
      bytes({0xFE}),
      bytes({0xFF}),
  };
  inputs.insert(inputs.end(), std::begin(malformed), std::end(malformed));
  for (const auto& direction : kToCodePage) expectSameAsIconv(direction, inputs);
}

// Characters amid ASCII runs of every length, so the runs copied a word at a
// time meet characters at every offset.
TEST(CodePage, LongMixedTextsConvertAsIconvConvertsThem) {
  std::string gb18030;
  for (int cell = 0; cell < 126 * 190; cell += 7) {
    gb18030 += std::string(static_cast<std::size_t>(cell % 11), 'a');
    const int trail = cell % 190;
    gb18030 += bytes({0x81 + cell / 190, trail + (trail < 0x3F ? 0x40 : 0x41)});
  }
  for (const auto& direction : kFromCodePage)
    expectSameAsIconv(direction, {gb18030, gb18030 + "\x81"});
  const std::string utf8 = *gb18030ToUtf8(gb18030);
  for (const auto& direction : kToCodePage) expectSameAsIconv(direction, {utf8, utf8 + "\xE4\xB8"});
}

}  // namespace
}  // namespace qm::platform
