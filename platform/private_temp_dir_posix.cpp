#include "platform/private_temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace qm::platform {
namespace {

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::optional<std::string> nonEmpty(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// An absolute path without trailing slashes ("/" stays "/"); nothing for an
// unset, empty or relative value.
std::optional<std::string> usableBase(const std::optional<std::string>& value) {
  if (!nonEmpty(value) || value->front() != '/') return std::nullopt;
  std::string path = *value;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string joinPath(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The names in the open folder `folderFd`, "." and ".." left out.
std::vector<std::string> namesIn(int folderFd) {
  std::vector<std::string> names;
  const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listingFd < 0) return names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listingFd), ::closedir);
  if (!listing) {
    ::close(listingFd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

// mkdtemp's names for `perUser`: "<perUser>-" and six letters or digits.
bool isFolderBeside(std::string_view name, std::string_view perUser) {
  if (name.size() != perUser.size() + 7 || !name.starts_with(perUser) ||
      name[perUser.size()] != '-') {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(perUser.size()) + 1, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Everything in the open folder `folderFd`, sub-folders `levels` deep at
// most (what lies deeper stays, and with it the folders above it). Links
// are removed, never followed.
void removeContents(int folderFd, int levels) {
  for (const std::string& name : namesIn(folderFd)) {
    if (::unlinkat(folderFd, name.c_str(), 0) == 0 || errno != EISDIR || levels == 0) continue;
    UniqueFd sub(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.valid()) continue;
    removeContents(sub.get(), levels - 1);
    ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
  }
}

// Every process that uses a folder beside a squatted per-user name holds a
// shared lock on it for as long as it runs; a folder that can be locked
// exclusively is used by nobody. A folder counts as taken only while it
// is still under its name, not one removed just before the lock.
bool takeShared(int folderFd) {
  struct stat status {};
  return ::flock(folderFd, LOCK_SH | LOCK_NB) == 0 && ::fstat(folderFd, &status) == 0 &&
         status.st_nlink > 0;
}

}  // namespace

PrivateDirectory::Checked PrivateDirectory::openIn(int parentFd, const std::string& name,
                                                   std::string path, const UserId& owner) {
  UniqueFd fd(::openat(parentFd, name.c_str(), kDirectoryOpenFlags));
  if (!fd.valid()) {
    const int openError = errno;
    // Say what is there instead, when something is: a symbolic link (ELOOP,
    // or ENOTDIR with O_DIRECTORY), something else, or somebody else's folder
    // that we may not even open (EACCES).
    struct stat entry {};
    if (::fstatat(parentFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(entry.st_mode)) return Refusal{std::move(path), true, "a symbolic link"};
      if (!S_ISDIR(entry.st_mode)) return Refusal{std::move(path), true, "not a directory"};
      if (entry.st_uid != owner) {
        return Refusal{std::move(path), true, "owned by user " + std::to_string(entry.st_uid)};
      }
    }
    return Refusal{std::move(path), false, std::strerror(openError)};
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Refusal{std::move(path), false, std::strerror(errno)};
  if (!S_ISDIR(status.st_mode)) return Refusal{std::move(path), true, "not a directory"};
  if (status.st_uid != owner) {
    return Refusal{std::move(path), true, "owned by user " + std::to_string(status.st_uid)};
  }
  if ((status.st_mode & 077) != 0) {
    return Refusal{std::move(path), true, "open to other users, mode " + modeText(status.st_mode)};
  }
  return PrivateDirectory(std::move(path), std::move(fd));
}

PrivateDirectory::Checked PrivateDirectory::openChecked(const std::string& path,
                                                        const UserId& owner) {
  return openIn(AT_FDCWD, path, path, owner);
}

PrivateDirectory::Checked PrivateDirectory::createIn(int parentFd, const std::string& parentPath,
                                                     const std::string& name, const UserId& owner) {
  std::string path = joinPath(parentPath, name);
  // An existing directory is used as it is, after the same checks.
  if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return Refusal{std::move(path), false, std::strerror(errno)};
  }
  return openIn(parentFd, name, std::move(path), owner);
}

std::string PrivateDirectory::pathOf(const std::string& name) const {
  return joinPath(path_, name);
}

Result<PrivateDirectory> PrivateDirectory::createChild(const std::string& name, const UserId& owner,
                                                       const DirectoryMessages& messages) const {
  return toResult(createIn(fd_.get(), path_, name, owner), messages);
}

UserId currentUser() { return ::geteuid(); }

TemporaryEnvironment TemporaryEnvironment::fromProcess() {
  return {environmentValue("XDG_RUNTIME_DIR"), environmentValue("TMPDIR")};
}

Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment& environment,
                                                  const UserId& owner,
                                                  const DirectoryMessages& messages,
                                                  const FolderWarning& warn) {
  using Checked = PrivateDirectory::Checked;
  using Refusal = PrivateDirectory::Refusal;
  if (const auto runtimeDir = nonEmpty(environment.xdgRuntimeDir)) {
    std::string reason = "not an absolute path";
    std::string shown = *runtimeDir;
    if (const auto absolute = usableBase(runtimeDir)) {
      Checked checked = PrivateDirectory::openChecked(*absolute, owner);
      if (auto* refusal = std::get_if<Refusal>(&checked)) {
        reason = refusal->reason;
        shown = *absolute;
      } else {
        return std::get<PrivateDirectory>(std::move(checked));
      }
    }
    warn("The runtime directory " + shown + " is passed over (" + reason + ").");
  }

  const std::string shared = usableBase(environment.tmpDir).value_or("/tmp");
  // The shared folder is open to everybody by design; only our own folder in
  // it has to be private.
  UniqueFd sharedFd(::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sharedFd.valid()) return Refusal{shared, false, std::strerror(errno)}.toError(messages);
  const std::string perUser = "quillmark-" + std::to_string(owner);
  Checked checked = PrivateDirectory::createIn(sharedFd.get(), shared, perUser, owner);
  const auto* refusal = std::get_if<Refusal>(&checked);
  // Only something that is there under the name is passed over; a name that
  // cannot be made at all means that no folder can be made here.
  struct stat entry {};
  if (refusal == nullptr ||
      ::fstatat(sharedFd.get(), perUser.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return PrivateDirectory::toResult(std::move(checked), messages);
  }
  warn("The per-user folder " + refusal->path + " is passed over (" + refusal->reason +
       "); this start uses a private folder of its own beside it.");
  return PrivateDirectory::folderBeside(sharedFd.get(), shared, perUser, owner, messages);
}

Result<PrivateDirectory> PrivateDirectory::folderBeside(int sharedFd, const std::string& shared,
                                                        const std::string& perUser,
                                                        const UserId& owner,
                                                        const DirectoryMessages& messages) {
  // The folders that earlier starts made, in name order: the first one that
  // passes every check is used again, every other one that no process uses
  // is removed.
  std::vector<std::string> names = namesIn(sharedFd);
  std::erase_if(names, [&](const std::string& name) { return !isFolderBeside(name, perUser); });
  std::sort(names.begin(), names.end());
  std::optional<PrivateDirectory> chosen;
  for (const std::string& name : names) {
    Checked checked = openIn(sharedFd, name, joinPath(shared, name), owner);
    auto* folder = std::get_if<PrivateDirectory>(&checked);
    if (folder == nullptr) continue;  // not ours
    if (!chosen && takeShared(folder->descriptor())) {
      chosen = std::move(*folder);
      continue;
    }
    if (::flock(folder->descriptor(), LOCK_EX | LOCK_NB) == 0) {
      removeContents(folder->descriptor(), 4);
      ::unlinkat(sharedFd, name.c_str(), AT_REMOVEDIR);
    }
  }
  if (chosen) return std::move(*chosen);

  // mkdtemp makes the folder with mode 0700 under a name nobody had; it is
  // then opened and checked like any other. Another start may remove it
  // before this one has locked it, and then another one is made.
  for (int attempt = 0;; ++attempt) {
    std::string fresh = joinPath(shared, perUser + "-XXXXXX");
    if (::mkdtemp(fresh.data()) == nullptr) {
      return Refusal{fresh, false, std::strerror(errno)}.toError(messages);
    }
    const std::string name = fresh.substr(fresh.rfind('/') + 1);
    Checked checked = openIn(sharedFd, name, fresh, owner);
    auto* folder = std::get_if<PrivateDirectory>(&checked);
    if (folder == nullptr || takeShared(folder->descriptor()) || attempt == 9) {
      return toResult(std::move(checked), messages);
    }
  }
}

}  // namespace qm::platform
