// The kernel's text and number commands, as pure functions.
//
// Texts are byte strings in the program's code page, GB18030. Lengths and
// positions count bytes; positions count from 1 and a search that finds
// nothing gives -1. The cutting commands (left, right, middle) cut at byte
// positions as asked; the searching commands (find, find sub-text, replace)
// walk the text character by character, so they never match a text that
// starts inside a multi-byte character, and letter case, when ignored, is
// ignored for the ASCII letters only.
//
// GB18030 character boundaries: a byte 0x81-0xFE leads a two-byte character,
// or a four-byte one when the byte after it is 0x30-0x39; every other byte is
// a character of its own. A character cut short by the end of the text ends
// there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::kernel {

enum class LetterCase { Exact, IgnoreAscii };

// Byte count of the text.
std::int32_t textLength(std::string_view text);

// The cutting commands give a part of the text they were given.

// The first n bytes; empty for n <= 0, the whole text for n beyond its length.
std::string_view leftText(std::string_view text, std::int32_t n);

// The last n bytes; empty for n <= 0, the whole text for n beyond its length.
std::string_view rightText(std::string_view text, std::int32_t n);

// length bytes from position start (from 1). A start below 1 counts as 1; the
// part is cut short at the end of the text; length <= 0 gives the empty text.
std::string_view middleText(std::string_view text, std::int32_t start, std::int32_t length);

// Position of the first occurrence of sought that begins at or after position
// start (start below 1: from the beginning), or -1. An empty sought text is
// never found.
std::int32_t findText(std::string_view text, std::string_view sought, std::int32_t start,
                      LetterCase letterCase);

// Position of the first occurrence of sought in the whole text, or -1.
std::int32_t findSubText(std::string_view text, std::string_view sought, LetterCase letterCase);

// Decimal digits, "-" first when negative.
std::string integerToText(std::int32_t value);

// Every occurrence of old, found left to right and not overlapping, replaced
// by replacement. An empty old text leaves the text as it is.
std::string replaceText(std::string_view text, std::string_view old, std::string_view replacement,
                        LetterCase letterCase);

// The value of a decimal text: optional ASCII blanks (space, tab, line breaks),
// an optional sign, then digits up to the first non-digit. 0 when there are
// no digits. A value beyond the 32-bit range is clamped to its nearest end.
std::int32_t textToInteger(std::string_view text);

// Integer quotient and remainder on reals, truncating toward zero:
// quotient = trunc(x / d), remainder = x - d * trunc(x / d). A divisor of 0
// gives 0 for both, so that no infinity or NaN reaches the program.
double integerQuotient(double x, double d);
double integerRemainder(double x, double d);

// The absolute value.
double magnitude(double x);

}  // namespace qm::kernel
