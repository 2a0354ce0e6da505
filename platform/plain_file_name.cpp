/*
 * Judges file names by their bytes alone, without touching the file system. The general form and
 * the Windows rules are separate checks, so a caller can apply either or both.
 */
#include "platform/plain_file_name.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace qm::platform {
namespace {

bool isForbiddenByte(char c) {
  // Where char is signed, a byte such as 0xB2 would be negative and pass for a control character.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiUpper(x) == asciiUpper(y);
         });
}

// "prn .txt" is cut to "prn " and then "prn", which is reserved; "console.qml" leaves "console",
// which is not.
bool isReservedDeviceName(std::string_view name) {
  // The device is reached whatever follows the first dot, and with spaces
  // before it.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  if (std::any_of(kDevices.begin(), kDevices.end(),
                  [&](std::string_view device) { return equalsIgnoringAsciiCase(stem, device); })) {
    return true;
  }
  // COM10 fails on its length and COM0 on its digit, so both stay ordinary names.
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return equalsIgnoringAsciiCase(stem.substr(0, 3), "COM") ||
         equalsIgnoringAsciiCase(stem.substr(0, 3), "LPT");
}

}  // namespace

bool hasPlainFileNameForm(std::string_view name) {
  if (name.empty() || name.size() > kMaximumFileNameLength || name == "." || name == "..") {
    return false;
  }
  return std::none_of(name.begin(), name.end(), isForbiddenByte);
}

bool keepsWindowsFileNameRules(std::string_view name) {
  if (name.find_first_of(":<>\"|?*") != std::string_view::npos) return false;
  // An empty name passes these rules; hasPlainFileNameForm is the one that refuses it.
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return false;
  return !isReservedDeviceName(name);
}

}  // namespace qm::platform
