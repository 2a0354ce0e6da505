/*
 * Escapes a text byte by byte, and tells separately whether it needs that; the table in one
 * function and the switch in the other must cover the same bytes, or the two disagree.
 */
#include "tools/cli/output_format.h"

#include <algorithm>
#include <array>

namespace qm::cli {

bool printsAsItIs(std::string_view text) {
  static constexpr auto kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (int byte = 0; byte < 0x20; ++byte) escaped[byte] = true;
    escaped[0x7F] = true;
    escaped['\\'] = true;
    return escaped;
  }();
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return kEscaped[static_cast<unsigned char>(c)]; });
}

std::string escapedLine(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    // Unsigned, or a UTF-8 byte such as 0xE6 could be negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          line += "\\x";
          // High half first: 0x1F gives 1, then f.
          line += kHexDigits[byte >> 4];
          line += kHexDigits[byte & 0xF];
        } else {
          line += c;
        }
    }
  }
  return line;
}

}  // namespace qm::cli
