/*
 * Builds the text of a trash record from a path and a time; it opens no file, so writing the
 * record is left to the caller.
 */
#include "platform/trash_info.h"

#include <cstring>

namespace qm::platform {
namespace {

// The test for NUL is needed because strchr also finds the string's own terminator, and a zero
// byte would pass as kept.
bool keptAsItIs(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') ||
         (byte != '\0' && std::strchr("-_.!~*'()/", byte) != nullptr);
}

}  // namespace

std::string percentEncodedPath(std::string_view path) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char character : path) {
    // Unsigned, since a negative char would index outside kHexDigits: 0xE7 gives 14 and 7, so
    // "%E7".
    const auto byte = static_cast<unsigned char>(character);
    if (keptAsItIs(byte)) {
      encoded += character;
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0xF];
    }
  }
  return encoded;
}

std::string deletionDateText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, length);
}

std::string trashInfoText(std::string_view path, std::time_t when) {
  return "[Trash Info]\nPath=" + percentEncodedPath(path) +
         "\nDeletionDate=" + deletionDateText(when) + "\n";
}

}  // namespace qm::platform
