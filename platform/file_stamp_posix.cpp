#include "platform/file_stamp_posix.h"

#include <fcntl.h>
#include <time.h>

namespace qm::platform {
namespace {

std::int64_t nanoseconds(const timespec& at) {
  return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

}  // namespace

std::optional<FileStamp> stampOf(const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_size < 0) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                      static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim),
                      nanoseconds(status.st_ctim)};
}

std::optional<FileStamp> stampOfEntry(NativeFolder folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return stampOf(status);
}

// Change times are stamped from the coarse real-time clock (or, on newer
// systems, from a finer one that never runs behind it).
std::int64_t fileClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return nanoseconds(now);
}

}  // namespace qm::platform
