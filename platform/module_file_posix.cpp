#include "platform/module_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"

namespace qm::platform {
namespace {

bool holdsExactly(int directoryFd, const std::string& name, std::span<const std::byte> content) {
  UniqueFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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
    if (std::memcmp(chunk.data(), content.data() + compared, static_cast<std::size_t>(count)) !=
        0) {
      return false;
    }
    compared += static_cast<std::size_t>(count);
  }
  return true;
}

// The cause of the failed call just made.
Error lastFailure() { return Error{std::strerror(errno)}; }

Status writeAll(int fd, std::span<const std::byte> content) {
  while (!content.empty()) {
    const ssize_t count = ::write(fd, content.data(), content.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return lastFailure();
    // A write that takes nothing would repeat forever, so it is reported as a full disk.
    if (count == 0) return Error{std::strerror(ENOSPC)};
    // A write may take only part: of 100 bytes with 60 written, the last 40 go to the next turn.
    content = content.subspan(static_cast<std::size_t>(count));
  }
  return success();
}

// A fresh file in the directory, created exclusively so that it never takes
// over an existing file.
UniqueFd createScratchFile(int directoryFd, std::string& scratchName) {
  // Shared by all threads, so two that install at once get different serials under the same
  // process ID.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    scratchName = scratchFileName(static_cast<std::uint64_t>(::getpid()), counter++);
    UniqueFd fd(::openat(directoryFd, scratchName.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    // Only a taken name is worth another serial; other failures go back at once.
    if (fd.valid() || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return UniqueFd();
}

// Signal 0 sends nothing and only tests for the process. EPERM means that it exists under another
// user, so only ESRCH counts as gone.
bool processIsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

Status installModuleFile(const PrivateDirectory& directory, const std::string& name,
                         std::span<const std::byte> content) {
  const int directoryFd = directory.descriptor();
  if (holdsExactly(directoryFd, name, content)) return success();
  std::string scratchName;
  UniqueFd scratch = createScratchFile(directoryFd, scratchName);
  if (!scratch.valid()) return lastFailure();
  Status written = writeAll(scratch.get(), content);
  // close() is where some file systems report that the data did not fit.
  if (::close(scratch.release()) != 0 && written) written = lastFailure();
  // The rename swaps the name in one step, so whoever opens it gets either the old file or the
  // complete new one.
  if (written && ::renameat(directoryFd, scratchName.c_str(), directoryFd, name.c_str()) != 0) {
    written = lastFailure();
  }
  if (!written) ::unlinkat(directoryFd, scratchName.c_str(), 0);
  return written;
}

std::optional<OpenModuleFile> OpenModuleFile::open(const PrivateDirectory& directory,
                                                   const std::string& name) {
  UniqueFd fd(::openat(directory.descriptor(), name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    return std::nullopt;
  }
  return OpenModuleFile(std::move(fd), static_cast<std::uint64_t>(status.st_size));
}

bool OpenModuleFile::readAll(const std::function<void(std::span<const std::byte>)>& consume) const {
  std::vector<std::byte> piece(64 * 1024);
  std::uint64_t done = 0;
  for (;;) {
    const ssize_t count =
        ::pread(file_.get(), piece.data(), piece.size(), static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return done == size_;
    if (static_cast<std::uint64_t>(count) > size_ - done) return false;
    consume(std::span(piece).first(static_cast<std::size_t>(count)));
    done += static_cast<std::uint64_t>(count);
  }
}

void removeStaleScratchFiles(const PrivateDirectory& directory) {
  // Opens a descriptor of its own, because closedir() closes the one given to fdopendir() and the
  // directory's must stay open.
  const int listingFd = ::openat(directory.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listingFd < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listingFd), ::closedir);
  if (!listing) {
    ::close(listingFd);
    return;
  }
  // Names are collected first, so that the directory does not change under readdir().
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing.get())) {
    const auto owner = scratchFileOwner(entry->d_name);
    // A number too large for pid_t would be cut to another process's ID, or to a negative one,
    // which kill() takes for a group.
    if (owner && *owner <= static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()) &&
        !processIsRunning(static_cast<pid_t>(*owner))) {
      stale.emplace_back(entry->d_name);
    }
  }
  for (const std::string& name : stale) ::unlinkat(directory.descriptor(), name.c_str(), 0);
}

}  // namespace qm::platform
