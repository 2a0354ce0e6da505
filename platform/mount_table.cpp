/*
 * Finds where a file's mount is mounted by reading the text of the mount table. mountPointOf goes
 * through it line by line; parseLine splits and converts each line, and those it cannot read are
 * skipped. A known mount ID decides alone, otherwise device and path do. onSameMount compares two
 * places without the table.
 */
#include "platform/mount_table.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace qm::platform {
namespace {

struct MountLine {
  std::uint64_t id = 0;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::string mountPoint;
};

// The fields are views into `line` and live no longer than its text. Several spaces in a row give
// no empty field.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t begin = 0;
  while (begin < line.size()) {
    const std::size_t end = std::min(line.find(' ', begin), line.size());
    if (end > begin) fields.push_back(line.substr(begin, end - begin));
    begin = end + 1;
  }
  return fields;
}

// The number must fill the whole text: "17x", empty text and a value too large for the type all
// fail.
template <class Number>
bool parseWhole(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

bool isOctalDigit(char character) { return character >= '0' && character <= '7'; }

// "\040" and the like back to the byte they stand for.
std::string unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // All three digits must be there; a backslash with fewer, such as "\04" at the end, is copied
    // as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
        isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
      // For "\040" this gives 0, 32 and 0 joined: 32, a space.
      text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::optional<MountLine> parseLine(std::string_view line) {
  const std::vector<std::string_view> fields = fieldsOf(line);
  if (fields.size() < 5) return std::nullopt;
  MountLine mount;
  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (!parseWhole(fields[0], mount.id) || colon == std::string_view::npos ||
      !parseWhole(device.substr(0, colon), mount.major) ||
      !parseWhole(device.substr(colon + 1), mount.minor)) {
    return std::nullopt;
  }
  mount.mountPoint = unescaped(fields[4]);
  return mount;
}

// Whether `path` is `folder` or lies below it.
bool holds(std::string_view folder, std::string_view path) {
  // The root already ends in the separator, so the test below would look for a second one: in
  // "/home" it would find 'h' and refuse.
  if (folder == "/") return path.starts_with('/');
  // The next character must end the folder's name: "/mnt/data" does not hold "/mnt/database",
  // where a 'b' follows.
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool onSameMount(const MountPlace& a, const MountPlace& b) {
  if (a.deviceMajor != b.deviceMajor || a.deviceMinor != b.deviceMinor) return false;
  return !a.mountId || !b.mountId || *a.mountId == *b.mountId;
}

std::optional<std::string> mountPointOf(std::string_view mountInfo, const MountPlace& place,
                                        std::string_view path) {
  std::optional<std::string> found;
  std::size_t begin = 0;
  while (begin < mountInfo.size()) {
    const std::size_t end = std::min(mountInfo.find('\n', begin), mountInfo.size());
    const std::optional<MountLine> mount = parseLine(mountInfo.substr(begin, end - begin));
    begin = end + 1;
    if (!mount) continue;
    // With an ID there is no falling back to the device: if no line has it, the result is empty.
    if (place.mountId) {
      if (mount->id == *place.mountId) return mount->mountPoint;
      continue;
    }
    // Two mount points of equal length that hold the same path are the same place, so ">=" lets
    // the later line win.
    if (mount->major == place.deviceMajor && mount->minor == place.deviceMinor &&
        holds(mount->mountPoint, path) && (!found || mount->mountPoint.size() >= found->size())) {
      found = mount->mountPoint;
    }
  }
  return found;
}

}  // namespace qm::platform
