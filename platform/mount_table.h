// Which mount a file lies on, from the system's table of this process's
// mounts (/proc/self/mountinfo). One line a mount:
//
//   36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw
//
// its mount ID, its parent's, the file system's device (major:minor), the
// folder of that file system it shows, where it is mounted (a space, tab,
// line break or backslash in it written as "\" and three octal digits), and
// more that is not read here.
//
// A file can be moved by renaming only within one mount: the same file
// system mounted twice is two mounts, and a rename between them fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::platform {

// The mount a file lies on, as the system reports it for the open file.
struct MountPlace {
  std::uint32_t deviceMajor = 0;
  std::uint32_t deviceMinor = 0;
  std::optional<std::uint64_t> mountId;  // unknown to systems before Linux 5.8
};

// True when both lie on one mount, as far as the system tells.
bool onSameMount(const MountPlace& a, const MountPlace& b);

// Where the mount of `place` is mounted, by its mount ID in the table
// `mountInfo`; without one, the deepest mount of its device that holds
// `path` (the file's absolute path) and, of mounts at one place, the last
// mounted. Nothing when no line fits.
std::optional<std::string> mountPointOf(std::string_view mountInfo, const MountPlace& place,
                                        std::string_view path);

}  // namespace qm::platform
