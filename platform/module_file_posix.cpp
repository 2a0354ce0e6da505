#include "platform/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/unique_fd.h"

namespace qm {
namespace {

bool holdsExactly(int directoryFd, const std::string& name, std::span<const std::byte> content) {
  UniqueFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) != content.size()) {
    return false;
  }
  std::vector<std::byte> chunk(64 * 1024);
  std::size_t compared = 0;
  while (compared < content.size()) {
    const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || static_cast<std::size_t>(count) > content.size() - compared) return false;
    if (std::memcmp(chunk.data(), content.data() + compared, static_cast<std::size_t>(count)) != 0) {
      return false;
    }
    compared += static_cast<std::size_t>(count);
  }
  return true;
}

bool writeAll(int fd, std::span<const std::byte> content) {
  while (!content.empty()) {
    const ssize_t count = ::write(fd, content.data(), content.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    content = content.subspan(static_cast<std::size_t>(count));
  }
  return true;
}

// A fresh file in the directory, created exclusively so that it never takes
// over an existing file.
UniqueFd createScratchFile(int directoryFd, std::string& scratchName) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    scratchName = ".qm-unpack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    UniqueFd fd(::openat(directoryFd, scratchName.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

}  // namespace

bool installModuleFile(const PrivateDirectory& directory, const std::string& name,
                       std::span<const std::byte> content) {
  const int directoryFd = directory.descriptor();
  if (holdsExactly(directoryFd, name, content)) return true;
  std::string scratchName;
  UniqueFd scratch = createScratchFile(directoryFd, scratchName);
  if (!scratch.valid()) return false;
  const bool written = writeAll(scratch.get(), content);
  scratch.reset();
  if (!written || ::renameat(directoryFd, scratchName.c_str(), directoryFd, name.c_str()) != 0) {
    ::unlinkat(directoryFd, scratchName.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace qm
