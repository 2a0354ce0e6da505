#include <dirent.h>
#include <fcntl.h>

#include <stdio.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

#include "base/unique_fd.h"
#include "platform/folder_handle.h"

namespace qm::platform {
namespace {

// Device and inode number together name a file: an inode number alone can occur again on another
// device.
FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FolderHandle::OpenOutcome outcomeOf(int error) {
  switch (error) {
    case ENOENT: return FolderHandle::OpenOutcome::Missing;
    case ENOTDIR:
    case ELOOP:  // a symbolic link where the folder was
      return FolderHandle::OpenOutcome::Replaced;
    default: return FolderHandle::OpenOutcome::Unreadable;
  }
}

DeleteResult failure(int error) {
  if (error == ENOENT) return {DeleteOutcome::Gone, {}};
  return {DeleteOutcome::Failed, std::system_category().message(error)};
}

std::int64_t modifiedOf(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

bool isListedFile(const struct stat& status, const ListedFile& listed) {
  return !S_ISDIR(status.st_mode) && identityOf(status) == listed.identity &&
         static_cast<std::int64_t>(status.st_size) == listed.size &&
         modifiedOf(status) == listed.modified;
}

// A name in the folder that nothing else uses: the entry being removed
// waits there while it is checked. One random start per process, counted up
// from there: no system call for each file, and no two names of a process
// alike (a name taken anyway fails the rename, which replaces nothing).
std::string privateName() {
  static const std::uint64_t start = [] {
    std::uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      random = static_cast<std::uint64_t>(getpid()) << 32;
    }
    return random;
  }();
  static std::atomic<std::uint64_t> counter{0};
  char text[40];
  std::snprintf(text, sizeof text, ".quillmark-removing-%016llx",
                static_cast<unsigned long long>(start + counter++));
  return text;
}

// Matches exactly "." and "..": a name such as ".git" or "..." is an ordinary entry and is listed.
bool isDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

std::optional<FolderHandle> FolderHandle::open(const std::string& path, OpenOutcome& outcome,
                                               std::string& why) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status;
  if (!fd.valid() || fstat(fd.get(), &status) != 0) {
    const int error = errno;
    outcome = outcomeOf(error);
    why = std::system_category().message(error);
    return std::nullopt;
  }
  outcome = OpenOutcome::Opened;
  return FolderHandle(fd.release(), identityOf(status));
}

std::size_t FolderHandle::openLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

FolderHandle::~FolderHandle() {
  // The folder reader owns the descriptor once reading began.
  if (listing_ != nullptr) {
    closedir(static_cast<DIR*>(listing_));
  } else if (native_ != kNoFolder) {
    ::close(native_);
  }
}

std::optional<FolderHandle> FolderHandle::openSubFolder(std::string_view name,
                                                        const FileIdentity& listed, bool forListing,
                                                        OpenOutcome& outcome) const {
  const std::string nameText(name);
  // O_PATH: reaching what lies in a folder needs search permission only.
  const int flags = (forListing ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd fd(openat(native_, nameText.c_str(), flags));
  struct stat status;
  if (!fd.valid() || fstat(fd.get(), &status) != 0) {
    outcome = outcomeOf(errno);
    return std::nullopt;
  }
  if (identityOf(status) != listed) {
    outcome = OpenOutcome::Replaced;
    return std::nullopt;
  }
  outcome = OpenOutcome::Opened;
  return FolderHandle(fd.release(), identityOf(status));
}

bool FolderHandle::readEntries(std::vector<FolderEntry>& entries) {
  DIR* listing = fdopendir(native_);
  if (listing == nullptr) return false;
  listing_ = listing;
  const int fd = dirfd(listing);
  while (true) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) return errno == 0;
    if (isDotEntry(entry->d_name)) continue;
    struct stat status;
    if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the folder was read: not there to list.
      if (errno == ENOENT) continue;
      return false;
    }
    entries.push_back({entry->d_name, S_ISDIR(status.st_mode), identityOf(status),
                       static_cast<std::int64_t>(status.st_size), modifiedOf(status)});
  }
}

bool FolderHandle::holdsListedFile(std::string_view name, const ListedFile& listed) const {
  const std::string nameText(name);
  struct stat status;
  return fstatat(native_, nameText.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         isListedFile(status, listed);
}

DeleteResult FolderHandle::withListedFileAside(
    std::string_view name, const ListedFile& listed, const std::function<void()>& afterChecking,
    const std::function<DeleteResult(const std::string& aside)>& act) const {
  const std::string nameText(name);
  const int fd = native_;
  // Whatever is at the name now is moved aside first, so that what is
  // checked is what is taken: a file renamed over the name meanwhile stays
  // where it is.
  const std::string aside = privateName();
  if (renameat2(fd, nameText.c_str(), fd, aside.c_str(), RENAME_NOREPLACE) != 0)
    return failure(errno);
  DeleteResult left;
  struct stat status;
  if (fstatat(fd, aside.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    left = failure(errno);
  } else if (!isListedFile(status, listed)) {
    left = {DeleteOutcome::Changed, {}};
  } else {
    if (afterChecking) afterChecking();
    left = act(aside);
    if (left.outcome == DeleteOutcome::Done) return left;
  }
  // Gone: nothing waits under the private name.
  if (left.outcome == DeleteOutcome::Gone) return left;
  if (renameat2(fd, aside.c_str(), fd, nameText.c_str(), RENAME_NOREPLACE) != 0) {
    return {DeleteOutcome::Failed,
            "it is left as \"" + aside + "\": " + std::system_category().message(errno)};
  }
  return left;
}

DeleteResult FolderHandle::removeFile(std::string_view name, const ListedFile& listed,
                                      const std::function<void()>& afterChecking) const {
  const int fd = native_;
  return withListedFileAside(name, listed, afterChecking,
                             [fd](const std::string& aside) -> DeleteResult {
                               if (unlinkat(fd, aside.c_str(), 0) == 0)
                                 return {DeleteOutcome::Done, {}};
                               return failure(errno);
                             });
}

// Uses stat, not lstat, because the chosen path may itself be a link to this folder.
bool FolderHandle::isAt(const std::string& path) const {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         identityOf(status) == identity_;
}

}  // namespace qm::platform
