// Where the characters of a GB18030 text begin and end, the code page of the
// program's texts. A byte 0x00-0x7F is a character of its own, ASCII; a lead
// byte 0x81-0xFE begins a two-byte character (trail 0x40-0x7E or
// 0x80-0xFE), or a four-byte one when a digit 0x30-0x39 follows it (lead,
// digit, lead, digit). 0x80 and 0xFF stand alone. What the characters are is
// the platform's code page (platform/gb18030_tables.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qm::gb18030 {

inline constexpr bool isLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
inline constexpr bool isTrail(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}
inline constexpr bool isFourByteDigit(unsigned char byte) { return byte >= 0x30 && byte <= 0x39; }

// Bytes in the character that begins at `at`, judged by its first two bytes;
// a character cut short by the end of `text` ends there.
// REQUIRES: at < text.size().
inline std::size_t characterLength(std::string_view text, std::size_t at) {
  if (!isLead(static_cast<unsigned char>(text[at])) || at + 1 == text.size()) return 1;
  const std::size_t length = isFourByteDigit(static_cast<unsigned char>(text[at + 1])) ? 4 : 2;
  return std::min(length, text.size() - at);
}

}  // namespace qm::gb18030
