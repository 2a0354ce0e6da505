/*
 * Provides the text and arithmetic commands: taking parts, finding, replacing, converting and
 * dividing. Texts are GB18030 bytes; positions count bytes from 1, while offsets inside the code
 * start at 0. Finding and replacing share findOffset(), which accepts a match only where a
 * character begins and has shorter routes for texts of single-byte characters. The functions that
 * take a part return views into the caller's text, which must outlive them.
 */
#include "kernel/core/text_commands.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "base/ascii.h"
#include "base/gb18030.h"

namespace qm::kernel {
namespace {

// The sign is tested before the cast, because a negative count would turn into a huge unsigned
// one.
std::size_t clampedCount(std::string_view text, std::int32_t n) {
  if (n <= 0) return 0;
  return std::min(static_cast<std::size_t>(n), text.size());
}

// Whether sought occurs at offset, comparing character by character so that a
// trail byte that happens to be an ASCII letter is never folded.
bool matchesAt(std::string_view text, std::size_t offset, std::string_view sought,
               LetterCase letterCase) {
  // The offset must not lie beyond the end of the text, or this subtraction would wrap around.
  if (text.size() - offset < sought.size()) return false;
  std::size_t i = 0;
  while (i < sought.size()) {
    const std::size_t length = gb18030::characterLength(sought, i);
    // Characters of different lengths are never equal, so a single byte cannot match a part of a
    // wide character.
    if (gb18030::characterLength(text, offset + i) != length) return false;
    if (length == 1 && letterCase == LetterCase::IgnoreAscii) {
      if (asciiLower(text[offset + i]) != asciiLower(sought[i])) return false;
    } else if (text.substr(offset + i, length) != sought.substr(i, length)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A text in which every byte is a character of its own: nearly every file
// name. There every offset is a character boundary.
bool singleByteCharacters(std::string_view text) {
  // The leading ASCII run cannot hold a lead byte, so only the rest is searched for one.
  const std::size_t ascii =
      asciiRunLength(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(ascii), text.end(),
                      [](char c) { return gb18030::isLead(static_cast<unsigned char>(c)); });
}

// Only a letter has different lower and upper forms.
bool hasAsciiLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return asciiLower(c) != asciiUpper(c); });
}

// Byte offset of the first match at a character boundary at or after `from`,
// or npos.
std::size_t findOffset(std::string_view text, std::string_view sought, std::size_t from,
                       LetterCase letterCase) {
  // An empty sought text is never found; replaceText() would otherwise never get past it. `from`
  // is compared first so that the subtraction after it cannot wrap.
  if (sought.empty() || from > text.size() || sought.size() > text.size() - from) {
    return std::string_view::npos;
  }
  if (singleByteCharacters(text) && singleByteCharacters(sought)) {
    // A sought text without letters matches the same bytes in either case.
    if (letterCase == LetterCase::Exact || !hasAsciiLetter(sought)) return text.find(sought, from);
    for (std::size_t offset = from; offset + sought.size() <= text.size(); ++offset) {
      if (matchesAt(text, offset, sought, letterCase)) return offset;
    }
    return std::string_view::npos;
  }
  // Wide characters can only be told apart by walking from the beginning, since `from` may fall
  // inside one. With a two-byte character at offset 0 and `from` 1, the walk steps from 0 to 2,
  // and 2 is the first place tried.
  std::size_t offset = 0;
  if (singleByteCharacters(sought)) {
    // A match starts with a character of one byte equal to the sought
    // text's first: only there is the whole match compared (a name of wide
    // characters sought for "~" or "(").
    const char first = sought[0];
    const bool folds = letterCase == LetterCase::IgnoreAscii;
    const char lowerFirst = asciiLower(first);
    while (offset < text.size()) {
      const std::size_t length = gb18030::characterLength(text, offset);
      if (length == 1 && offset >= from &&
          (text[offset] == first || (folds && asciiLower(text[offset]) == lowerFirst)) &&
          matchesAt(text, offset, sought, letterCase)) {
        return offset;
      }
      offset += length;
    }
    return std::string_view::npos;
  }
  // The sought text holds a wide character here, so each character boundary gets the full
  // comparison.
  while (offset < text.size()) {
    if (offset >= from && matchesAt(text, offset, sought, letterCase)) return offset;
    offset += gb18030::characterLength(text, offset);
  }
  return std::string_view::npos;
}

// Offset 0 becomes position 1, and npos becomes -1.
std::int32_t positionOf(std::size_t offset) {
  return offset == std::string_view::npos ? -1 : static_cast<std::int32_t>(offset + 1);
}

}  // namespace

std::int32_t textLength(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

std::string_view leftText(std::string_view text, std::int32_t n) {
  return text.substr(0, clampedCount(text, n));
}

// A count beyond the length gives the whole text. A count of zero or less starts the part at the
// very end, which substr allows and answers with an empty view.
std::string_view rightText(std::string_view text, std::int32_t n) {
  return text.substr(text.size() - clampedCount(text, n));
}

// A start below 1 counts as 1, and a length that reaches past the end is cut there: "abcdef" from
// 3 with length 2 gives "cd", with length 99 "cdef".
std::string_view middleText(std::string_view text, std::int32_t start, std::int32_t length) {
  const std::size_t offset = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  // substr throws for an offset beyond the end, so such a start is answered here with an empty
  // view.
  if (length <= 0 || offset >= text.size()) return {};
  return text.substr(offset, static_cast<std::size_t>(length));
}

// The result counts from the beginning of the text, not from `start`. A start past the end finds
// nothing and gives -1.
std::int32_t findText(std::string_view text, std::string_view sought, std::int32_t start,
                      LetterCase letterCase) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  return positionOf(findOffset(text, sought, from, letterCase));
}

std::int32_t findSubText(std::string_view text, std::string_view sought, LetterCase letterCase) {
  return positionOf(findOffset(text, sought, 0, letterCase));
}

std::string integerToText(std::int32_t value) { return std::to_string(value); }

// The search runs over the original text and goes on after each match, so a replacement is never
// searched itself. Replacing "aa" by "b" in "aaa" takes the first two letters, copies the last one
// and gives "ba". Without a match the result is a plain copy.
std::string replaceText(std::string_view text, std::string_view old, std::string_view replacement,
                        LetterCase letterCase) {
  std::string result;
  std::size_t copied = 0;
  std::size_t found = findOffset(text, old, 0, letterCase);
  while (found != std::string_view::npos) {
    result.append(text.substr(copied, found - copied));
    result.append(replacement);
    copied = found + old.size();
    found = findOffset(text, old, copied, letterCase);
  }
  result.append(text.substr(copied));
  return result;
}

// Skips leading white space, takes one sign and reads digits up to the first other character: "
// -12x" gives -12. Without digits the result is 0, and a value out of range becomes the nearest
// limit.
std::int32_t textToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // One more than the largest value, 2147483648, because the smallest value has that magnitude.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitudeSoFar = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at each digit keeps the next multiplication by ten well within 64 bits, however many
    // digits follow.
    magnitudeSoFar = std::min(kLimit, magnitudeSoFar * 10 + (text[i] - '0'));
  }
  // Negated, the cap is exactly the smallest value; a positive number has to stop one lower, at
  // 2147483647.
  const std::int64_t value = negative ? -magnitudeSoFar : std::min(magnitudeSoFar, kLimit - 1);
  return static_cast<std::int32_t>(value);
}

// Rounds toward zero, so -7 by 2 gives -3. Division by zero gives 0 instead of an infinity.
double integerQuotient(double x, double d) { return d == 0 ? 0.0 : std::trunc(x / d); }

// Uses the same rounding as integerQuotient(), so the remainder takes the sign of x: for -7 and 2
// it is -7 - 2 * -3 = -1.
double integerRemainder(double x, double d) { return d == 0 ? 0.0 : x - d * std::trunc(x / d); }

double magnitude(double x) { return std::fabs(x); }

}  // namespace qm::kernel
