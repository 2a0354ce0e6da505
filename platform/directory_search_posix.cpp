/*
 * Reads one folder's entries with readdir and appends the names of either its real directories or
 * everything else, without the two dot entries and in whatever order the file system gives them.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "platform/directory_listing.h"

namespace qm::platform {
namespace {

bool isDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A directory by lstat: a symbolic link to one is not.
bool isWanted(int folder, const dirent& entry, EntryKind kind) {
  unsigned char type = entry.d_type;
  // Some file systems leave the type unknown, so the entry itself is asked; one that has vanished
  // meanwhile is left out.
  if (type == DT_UNKNOWN) {
    struct stat status;
    if (fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // DT_REG stands for any non-directory here: below, only DT_DIR is told apart.
    type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
  }
  return (type == DT_DIR) == (kind == EntryKind::Directories);
}

struct CloseDirectory {
  void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

bool listFolderNames(const std::string& folder, EntryKind kind, std::vector<std::string>& names) {
  std::unique_ptr<DIR, CloseDirectory> directory(opendir(folder.c_str()));
  if (!directory) return false;
  while (const dirent* entry = readdir(directory.get())) {
    if (isDotEntry(entry->d_name) || !isWanted(dirfd(directory.get()), *entry, kind)) continue;
    names.emplace_back(entry->d_name);
  }
  return true;
}

}  // namespace qm::platform
