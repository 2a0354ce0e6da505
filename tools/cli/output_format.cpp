#include "tools/cli/output_format.h"

namespace qm::cli {

bool printsAsItIs(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '\\') return false;
  }
  return true;
}

std::string escapedLine(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          line += "\\x";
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
