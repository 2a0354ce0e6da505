#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/mount_table.h"
#include "platform/trash.h"
#include "platform/trash_info.h"
#include "base/unique_fd.h"

namespace qm::platform {
namespace {

// Folders are opened only to reach what is in them: that needs the right to
// search them, not to read them.
constexpr int kReachFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kFolderFlags = kReachFlags | O_NOFOLLOW;

// A name and its record's name (NAME.trashinfo) must both fit in one file
// name of 255 bytes, with a suffix that makes it unique.
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr std::size_t kLongestUniqueSuffix = 17;  // "." and 16 hex digits
constexpr std::size_t kLongestBase = kLongestName - kInfoSuffix.size() - kLongestUniqueSuffix;
constexpr unsigned kNameAttempts = 100;

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string systemText(int error) { return std::system_category().message(error); }

Error failure(const std::string& what, int error) { return Error{what + ": " + systemText(error)}; }

std::string joinPath(const std::string& folder, std::string_view name) {
  std::string path = folder == "/" ? std::string() : folder;
  path += '/';
  path += name;
  return path;
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> accountHome() {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16 * 1024, '\0');
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(entry.pw_dir);
}

std::optional<MountPlace> placeOf(int folder, const char* name, int flags) {
  struct statx status {};
  if (statx(folder, name, flags, STATX_MNT_ID, &status) != 0) return std::nullopt;
  MountPlace place{status.stx_dev_major, status.stx_dev_minor, std::nullopt};
  if ((status.stx_mask & STATX_MNT_ID) != 0) place.mountId = status.stx_mnt_id;
  return place;
}

std::optional<MountPlace> placeOfOpen(int fd) { return placeOf(fd, "", AT_EMPTY_PATH); }

// The mount that `path` lies on, or, while it does not exist yet, the mount
// that making it would put it on: that of its nearest existing folder.
std::optional<MountPlace> placeOfFuture(std::string path) {
  while (true) {
    const std::optional<MountPlace> place = placeOf(AT_FDCWD, path.c_str(), 0);
    const std::size_t slash = path.find_last_of('/');
    if (place || errno != ENOENT || slash == std::string::npos || path == "/") return place;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

// Where the open folder is now, as the system names it.
std::optional<std::string> pathOfOpen(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string path(4096, '\0');
  while (true) {
    const ssize_t length = readlink(link.c_str(), path.data(), path.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path.starts_with('/') ? std::optional(path) : std::nullopt;
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> readWhole(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return std::move(text).str();
}

// The folder `name` in `parent`, made (mode 0700) when it is missing, never
// reached through a symbolic link.
UniqueFd openOrMakeFolder(int parent, const std::string& name) {
  UniqueFd folder(openat(parent, name.c_str(), kFolderFlags));
  if (folder.valid() || errno != ENOENT) return folder;
  if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return folder;
  return UniqueFd(openat(parent, name.c_str(), kFolderFlags));
}

// A trash folder, open, with what its records say of a path.
struct TrashFolder {
  std::string path;
  UniqueFd files;
  UniqueFd info;
  std::string top;  // empty: records hold absolute paths
};

Result<TrashFolder> openTrashIn(UniqueFd trash, std::string path, std::string top) {
  TrashFolder folder{std::move(path), {}, {}, std::move(top)};
  folder.files = openOrMakeFolder(trash.get(), "files");
  if (!folder.files.valid())
    return failure("cannot make the trash folder " + folder.path + "/files", errno);
  folder.info = openOrMakeFolder(trash.get(), "info");
  if (!folder.info.valid())
    return failure("cannot make the trash folder " + folder.path + "/info", errno);
  return folder;
}

// Makes the folder at `path` and its missing parents (mode 0700), links
// followed; the error that stopped it, or 0.
int makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

Result<TrashFolder> openHomeTrash(const std::string& homeTrash) {
  UniqueFd trash(open(homeTrash.c_str(), kReachFlags));
  if (!trash.valid() && errno == ENOENT) {
    if (const int error = makeFolders(homeTrash); error != 0) {
      return failure("cannot make the trash folder " + homeTrash, error);
    }
    trash = UniqueFd(open(homeTrash.c_str(), kReachFlags));
  }
  if (!trash.valid()) return failure("cannot make the trash folder " + homeTrash, errno);
  return openTrashIn(std::move(trash), homeTrash, "");
}

bool isUsersOwnFolder(int fd, uid_t user) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == user;
}

// The shared trash folder an administrator made at the top: a real folder
// with the sticky bit (so that no user can remove another's folder in it).
UniqueFd openSharedTrash(int top, const std::string& userName, uid_t user) {
  const UniqueFd shared(openat(top, ".Trash", kFolderFlags));
  struct stat status {};
  if (!shared.valid() || fstat(shared.get(), &status) != 0 || (status.st_mode & S_ISVTX) == 0)
    return {};
  UniqueFd own = openOrMakeFolder(shared.get(), userName);
  if (!own.valid() || !isUsersOwnFolder(own.get(), user)) return {};
  return own;
}

Result<TrashFolder> openTopTrash(const std::string& top, const MountPlace& place) {
  UniqueFd topFolder(open(top.c_str(), kReachFlags));
  if (!topFolder.valid())
    return failure("cannot open the top folder " + top + " of its file system", errno);
  const std::optional<MountPlace> topPlace = placeOfOpen(topFolder.get());
  if (!topPlace || !onSameMount(*topPlace, place)) {
    return Error{"the top folder " + top +
                 " of its file system is not where that file system is mounted"};
  }
  const uid_t user = geteuid();
  const std::string userName = std::to_string(user);
  if (UniqueFd shared = openSharedTrash(topFolder.get(), userName, user); shared.valid()) {
    return openTrashIn(std::move(shared), joinPath(top, ".Trash/" + userName), top);
  }
  const std::string ownName = ".Trash-" + userName;
  const std::string ownPath = joinPath(top, ownName);
  UniqueFd own = openOrMakeFolder(topFolder.get(), ownName);
  if (!own.valid()) return failure("cannot make the trash folder " + ownPath, errno);
  if (!isUsersOwnFolder(own.get(), user))
    return Error{"the trash folder " + ownPath + " is not the user's own"};
  return openTrashIn(std::move(own), ownPath, top);
}

// The trash on the file's own mount.
Result<TrashFolder> trashFor(const MountPlace& place, const std::string& folderPath,
                             const TrashPlaces& places) {
  if (!places.homeTrash.empty()) {
    const std::optional<MountPlace> homePlace = placeOfFuture(places.homeTrash);
    if (homePlace && onSameMount(*homePlace, place)) return openHomeTrash(places.homeTrash);
  }
  const std::optional<std::string> mountInfo = readWhole("/proc/self/mountinfo");
  if (!mountInfo) return Error{"cannot read the system's table of mounts"};
  const std::optional<std::string> top = mountPointOf(*mountInfo, place, folderPath);
  if (!top) return Error{"cannot find where its file system is mounted"};
  return openTopTrash(*top, place);
}

// The name the file takes in the trash at the given attempt: its own, then
// with ".2" to ".9", then with a random suffix.
std::string trashedName(std::string_view name, unsigned attempt) {
  std::size_t length = std::min(name.size(), kLongestBase);
  // Not in the middle of a UTF-8 character.
  while (length > 0 && length < name.size() &&
         (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
    --length;
  }
  std::string trashed(name.substr(0, length));
  if (attempt == 0) return trashed;
  if (attempt < 9) return trashed + "." + std::to_string(attempt + 1);
  thread_local auto random = std::make_unique<std::mt19937_64>(std::random_device{}());
  char suffix[kLongestUniqueSuffix + 1];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>((*random)()));
  return trashed + suffix;
}

bool writeWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Renames without replacing what is there; where the file system cannot
// promise that, only after seeing that nothing is there.
int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) {
  if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  struct stat status {};
  if (fstatat(toFolder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

// Moves the entry `entry` of `folder` into the trash under a name made from
// `name`, the record saying it came from `recordedPath`.
Result<TrashOutcome> moveInto(const TrashFolder& trash, int folder, const std::string& entry,
                              std::string_view name, const std::string& recordedPath) {
  const std::string record = trashInfoText(recordedPath, std::time(nullptr));
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string trashed = trashedName(name, attempt);
    const std::string infoName = trashed + std::string(kInfoSuffix);
    const UniqueFd info(openat(trash.info.get(), infoName.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!info.valid()) {
      if (errno == EEXIST) continue;
      return failure("cannot write in the trash folder " + trash.path + "/info", errno);
    }
    if (!writeWhole(info.get(), record)) {
      const int error = errno;
      unlinkat(trash.info.get(), infoName.c_str(), 0);
      return failure("cannot write in the trash folder " + trash.path + "/info", error);
    }
    const int error =
        renameWithoutReplacing(folder, entry.c_str(), trash.files.get(), trashed.c_str());
    if (error == 0) return TrashOutcome::Moved;
    unlinkat(trash.info.get(), infoName.c_str(), 0);
    if (error == EEXIST) continue;
    if (error == ENOENT) return TrashOutcome::Gone;
    return failure("cannot move it into the trash folder " + trash.path + "/files", error);
  }
  return Error{"the trash folder " + trash.path + " has no free name for it"};
}

// Moves the entry `entry` of `folder` to the trash as the file `name` of
// that folder: the trash on its own file system, a record of where it was.
Result<TrashOutcome> trashEntry(int folder, const std::string& entry, std::string_view name,
                                const TrashPlaces& places) {
  const std::optional<MountPlace> place = placeOfOpen(folder);
  const std::optional<std::string> folderPath = pathOfOpen(folder);
  if (!place || !folderPath) return Error{"cannot tell where its folder is"};
  Result<TrashFolder> trash = trashFor(*place, *folderPath, places);
  if (!trash) return trash.error();
  const std::string path = joinPath(*folderPath, name);
  std::string recordedPath = path;
  if (!trash->top.empty()) {
    // Below the top folder, relative to it.
    const std::size_t topLength = trash->top == "/" ? 1 : trash->top.size() + 1;
    if (!path.starts_with(trash->top) || path.size() <= topLength || path[topLength - 1] != '/') {
      return Error{"its folder " + *folderPath + " is not below the top folder " + trash->top +
                   " of its file system"};
    }
    recordedPath = path.substr(topLength);
  }
  return moveInto(*trash, folder, entry, name, recordedPath);
}

}  // namespace

TrashPlaces TrashPlaces::fromProcess() {
  std::optional<std::string> dataHome = environmentValue("XDG_DATA_HOME");
  if (!dataHome) {
    std::optional<std::string> home = environmentValue("HOME");
    if (!home) home = accountHome();
    if (home) dataHome = joinPath(*home, ".local/share");
  }
  return {dataHome ? joinPath(*dataHome, "Trash") : std::string()};
}

Result<TrashOutcome> moveToTrash(NativeFolder folder, std::string_view name,
                                 const FileIdentity& listed, const TrashPlaces& places) {
  if (!isPlainName(name)) return Error{"it is not a plain file name"};
  const std::string nameText(name);
  struct stat status {};
  if (fstatat(folder, nameText.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return TrashOutcome::Gone;
    return Error{systemText(errno)};
  }
  if (S_ISDIR(status.st_mode)) return Error{systemText(EISDIR)};
  if (FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino)} != listed) {
    return Error{"it is no longer the file that was listed"};
  }
  return trashEntry(folder, nameText, name, places);
}

Result<TrashOutcome> moveAsideToTrash(NativeFolder folder, std::string_view aside,
                                      std::string_view name, const TrashPlaces& places) {
  if (!isPlainName(name) || !isPlainName(aside)) return Error{"it is not a plain file name"};
  return trashEntry(folder, std::string(aside), name, places);
}

}  // namespace qm::platform
