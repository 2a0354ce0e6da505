#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"
#include "platform/gb18030_tables.h"

namespace qm::platform {
namespace {

namespace gb = gb18030;

enum class CodePage { kGb18030, kGbk };

constexpr std::uint32_t kNoCharacter = 0xFFFFFFFF;

// A character read from a text and the number of bytes it took; a length of 0
// means the bytes are not a character of the encoding.
struct Decoded {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;
};

std::uint32_t twoByteCharacterBeyondBmp(int cell) {
  const auto& beyond = gb::kTwoByteBeyondBmp;
  const auto found =
      std::lower_bound(beyond.begin(), beyond.end(), cell,
                       [](const gb::CellCharacter& entry, int c) { return entry.cell < c; });
  return found != beyond.end() && found->cell == cell ? found->codePoint : kNoCharacter;
}

std::uint32_t fourByteCharacter(std::uint32_t number) {
  if (number < gb::kFourByteBmpCount) {
    const auto& runs = gb::kFourByteBmpRuns;
    const auto after = std::upper_bound(
        runs.begin(), runs.end(), number,
        [](std::uint32_t n, const gb::FourByteRun& run) { return n < run.firstNumber; });
    if (after == runs.begin()) return kNoCharacter;
    const gb::FourByteRun& run = *(after - 1);
    return number < std::uint32_t{run.firstNumber} + run.count
               ? run.firstCodePoint + (number - run.firstNumber)
               : kNoCharacter;
  }
  const std::uint32_t supplementary = number - gb::kFourByteSupplementaryFirst;
  if (number >= gb::kFourByteSupplementaryFirst &&
      supplementary <= gb::kLastCodePoint - gb::kFirstSupplementary) {
    return gb::kFirstSupplementary + supplementary;
  }
  return kNoCharacter;
}

// Which cells GBK has, built once on first use (the initialisation of a local
// static is thread-safe).
class GbkCells {
 public:
  static const GbkCells& get() {
    static const GbkCells cells;
    return cells;
  }

  bool has(int cell) const { return present_[static_cast<std::size_t>(cell)]; }

 private:
  GbkCells() {
    present_.set();
    for (const auto& run : gb::kCellsMissingFromGbk) {
      for (int cell = run.first; cell <= run.last; ++cell)
        present_.reset(static_cast<std::size_t>(cell));
    }
  }

  std::bitset<gb::kCellCount> present_;
};

bool inGbk(int cell) { return GbkCells::get().has(cell); }

// The forms other than two bytes: GB18030's four bytes, GBK's single bytes.
// REQUIRES: size > 0 and text[0] >= 0x80.
template <CodePage page>
Decoded decodeRareForm(const unsigned char* text, std::size_t size) {
  const unsigned char first = text[0];
  if (page == CodePage::kGb18030) {
    if (gb::isLead(first) && size >= 4 && gb::isFourByteDigit(text[1]) && gb::isLead(text[2]) &&
        gb::isFourByteDigit(text[3])) {
      const std::uint32_t number = ((std::uint32_t{first} - 0x81) * 10 + (text[1] - 0x30)) * 1260 +
                                   (std::uint32_t{text[2]} - 0x81) * 10 + (text[3] - 0x30);
      const std::uint32_t character = fourByteCharacter(number);
      if (character != kNoCharacter) return {character, 4};
    }
  } else {
    for (const auto& single : gb::kGbkSingleBytes) {
      if (single.byte == first) return {single.codePoint, 1};
    }
  }
  return {};
}

// REQUIRES: size > 0 and text[0] >= 0x80.
template <CodePage page>
Decoded decodeCodePage(const unsigned char* text, std::size_t size) {
  if (size >= 2 && gb::isLead(text[0]) && gb::isTrail(text[1])) {
    const int cell = gb::cellOf(text[0], text[1]);
    if (page == CodePage::kGbk && !inGbk(cell)) return {};
    const std::uint16_t bmp = gb::kTwoByte[cell];
    const std::uint32_t character = bmp != 0 ? bmp : twoByteCharacterBeyondBmp(cell);
    return character == kNoCharacter ? Decoded{} : Decoded{character, 2};
  }
  return decodeRareForm<page>(text, size);
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
// REQUIRES: size > 0 and text[0] >= 0x80.
Decoded decodeUtf8(const unsigned char* text, std::size_t size) {
  const auto continues = [&](std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return at < size && text[at] >= low && text[at] <= high;
  };
  const unsigned char first = text[0];
  if (first >= 0xC2 && first <= 0xDF) {
    if (!continues(1)) return {};
    return {(first & 0x1FU) << 6 | (text[1] & 0x3FU), 2};
  }
  if (first >= 0xE0 && first <= 0xEF) {
    if (!continues(1, first == 0xE0 ? 0xA0 : 0x80, first == 0xED ? 0x9F : 0xBF) || !continues(2)) {
      return {};
    }
    return {(first & 0x0FU) << 12 | (text[1] & 0x3FU) << 6 | (text[2] & 0x3FU), 3};
  }
  if (first >= 0xF0 && first <= 0xF4) {
    if (!continues(1, first == 0xF0 ? 0x90 : 0x80, first == 0xF4 ? 0x8F : 0xBF) || !continues(2) ||
        !continues(3)) {
      return {};
    }
    return {(first & 0x07U) << 18 | (text[1] & 0x3FU) << 12 | (text[2] & 0x3FU) << 6 |
                (text[3] & 0x3FU),
            4};
  }
  return {};
}

char* putUtf8(char* out, std::uint32_t character) {
  if (character < 0x80) {
    *out++ = static_cast<char>(character);
  } else if (character < 0x800) {
    *out++ = static_cast<char>(0xC0 | character >> 6);
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    *out++ = static_cast<char>(0xE0 | character >> 12);
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | character >> 18);
    *out++ = static_cast<char>(0x80 | (character >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

// A form packed into a number, first byte highest: a one-byte form (GBK's) is
// at most 0xFF, a two-byte form at most 0xFEFE, a four-byte form at least
// 0x81308130; 0 is no form.
using PackedForm = std::uint32_t;

PackedForm fourByteForm(std::uint32_t number) {
  return (0x81 + number / 12600) << 24 | (0x30 + number / 1260 % 10) << 16 |
         (0x81 + number / 10 % 126) << 8 | (0x30 + number % 10);
}

char* putForm(char* out, PackedForm form) {
  if (form > 0xFFFF) {
    *out++ = static_cast<char>(form >> 24);
    *out++ = static_cast<char>(form >> 16 & 0xFF);
  }
  if (form > 0xFF) *out++ = static_cast<char>(form >> 8 & 0xFF);
  *out++ = static_cast<char>(form & 0xFF);
  return out;
}

// The GB18030 form of every BMP character, the reverse of the tables, built
// once on first use (the initialisation of a local static is thread-safe).
class BmpForms {
 public:
  static const BmpForms& get() {
    static const BmpForms forms;
    return forms;
  }

  PackedForm of(std::uint32_t character) const { return forms_[character]; }

 private:
  BmpForms() {
    for (int cell = 0; cell < gb::kCellCount; ++cell) {
      if (const std::uint16_t character = gb::kTwoByte[cell]; character != 0) {
        forms_[character] = gb::cellCode(cell);
      }
    }
    for (const auto& run : gb::kFourByteBmpRuns) {
      for (std::uint32_t i = 0; i < run.count; ++i) {
        forms_[run.firstCodePoint + i] = fourByteForm(run.firstNumber + i);
      }
    }
  }

  std::array<PackedForm, 0x10000> forms_{};
};

PackedForm supplementaryForm(std::uint32_t character) {
  for (const auto& entry : gb::kTwoByteBeyondBmp) {
    if (entry.codePoint == character) return gb::cellCode(entry.cell);
  }
  return fourByteForm(gb::kFourByteSupplementaryFirst + (character - gb::kFirstSupplementary));
}

PackedForm gbkForm(std::uint32_t character, const BmpForms& forms) {
  if (character < gb::kFirstSupplementary) {
    const PackedForm form = forms.of(character);
    const bool twoByte = form != 0 && form <= 0xFFFF;
    if (twoByte && inGbk(gb::cellOf(static_cast<unsigned char>(form >> 8),
                                    static_cast<unsigned char>(form)))) {
      return form;
    }
  }
  for (const auto& single : gb::kGbkSingleBytes) {
    if (single.codePoint == character) return single.byte;
  }
  return 0;
}

// The character's form in the code page, 0 if it has none.
template <CodePage page>
PackedForm formOf(std::uint32_t character, const BmpForms& forms) {
  if (page == CodePage::kGbk) return gbkForm(character, forms);
  return character < gb::kFirstSupplementary ? forms.of(character) : supplementaryForm(character);
}

template <CodePage page>
Result<std::string> toUtf8(std::string_view text, const char* failure) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  // ASCII is the same in UTF-8, GB18030 and GBK, and most file names are
  // nothing else: runs of it are copied as they are.
  std::size_t position = asciiRunLength(in, size);
  if (position == size) return std::string(text);
  // No character grows more than threefold (GBK's one-byte euro sign).
  std::string utf8(position + (size - position) * 3, '\0');
  std::memcpy(utf8.data(), in, position);
  char* out = utf8.data() + position;
  while (position < size) {
    if (in[position] < 0x80) {
      const std::size_t run = asciiRunLength(in + position, size - position);
      std::memcpy(out, in + position, run);
      out += run;
      position += run;
      continue;
    }
    const Decoded decoded = decodeCodePage<page>(in + position, size - position);
    if (decoded.length == 0) return Error{failure};
    out = putUtf8(out, decoded.codePoint);
    position += decoded.length;
  }
  utf8.resize(static_cast<std::size_t>(out - utf8.data()));
  return utf8;
}

template <CodePage page>
Result<std::string> fromUtf8(std::string_view text, const char* failure) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t position = asciiRunLength(in, size);
  if (position == size) return std::string(text);
  const BmpForms& forms = BmpForms::get();
  // No character grows more than twofold (U+0080-U+07FF in four-byte form).
  std::string encoded(position + (size - position) * 2, '\0');
  std::memcpy(encoded.data(), in, position);
  char* out = encoded.data() + position;
  while (position < size) {
    if (in[position] < 0x80) {
      const std::size_t run = asciiRunLength(in + position, size - position);
      std::memcpy(out, in + position, run);
      out += run;
      position += run;
      continue;
    }
    const Decoded decoded = decodeUtf8(in + position, size - position);
    if (decoded.length == 0) return Error{failure};
    const PackedForm form = formOf<page>(decoded.codePoint, forms);
    if (form == 0) return Error{failure};
    out = putForm(out, form);
    position += decoded.length;
  }
  encoded.resize(static_cast<std::size_t>(out - encoded.data()));
  return encoded;
}

}  // namespace

Result<std::string> gb18030ToUtf8(std::string_view text) {
  return toUtf8<CodePage::kGb18030>(text, "cannot convert the text from GB18030 to UTF-8");
}

Result<std::string> utf8ToGb18030(std::string_view text) {
  return fromUtf8<CodePage::kGb18030>(text, "cannot convert the text from UTF-8 to GB18030");
}

Result<std::string> gbkToUtf8(std::string_view text) {
  return toUtf8<CodePage::kGbk>(text, "cannot convert the text from GBK to UTF-8");
}

Result<std::string> utf8ToGbk(std::string_view text) {
  return fromUtf8<CodePage::kGbk>(text, "cannot convert the text from UTF-8 to GBK");
}

}  // namespace qm::platform
