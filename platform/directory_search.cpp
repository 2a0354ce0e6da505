#include "platform/directory_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/code_page.h"

namespace qm::platform {
namespace {

thread_local std::uint64_t threadSkippedNames = 0;

bool isDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

std::optional<EntryKind> entryKindFor(std::uint32_t attributeMask, std::uint32_t flag) {
  if (attributeMask == 0 && flag == 1) return EntryKind::Files;
  if (attributeMask == 0x10 && flag == 0) return EntryKind::Directories;
  return std::nullopt;
}

DirectorySearch::DirectorySearch(std::unique_ptr<DIR, CloseDirectory> directory,
                                 WildcardPattern pattern, EntryKind kind)
    : directory_(std::move(directory)), pattern_(std::move(pattern)), kind_(kind) {}

DirectorySearch DirectorySearch::start(std::string_view patternPath, EntryKind kind) {
  auto utf8Path = gb18030ToUtf8(patternPath);
  if (!utf8Path.ok()) return DirectorySearch(nullptr, WildcardPattern(""), kind);
  const std::string_view path = *utf8Path;
  // The folder is everything before the last "/" ("/" itself for a file-system
  // root); with no "/" at all the pattern applies to the working folder.
  const std::size_t slash = path.rfind('/');
  const std::string folder(
      slash == std::string_view::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1)));
  WildcardPattern pattern(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::unique_ptr<DIR, CloseDirectory> directory(opendir(folder.c_str()));
  return DirectorySearch(std::move(directory), std::move(pattern), kind);
}

bool DirectorySearch::wanted(const dirent& entry) const {
  unsigned char type = entry.d_type;
  if (type == DT_UNKNOWN) {
    struct stat status;
    if (fstatat(dirfd(directory_.get()), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return false;
    }
    type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
  }
  return (type == DT_DIR) == (kind_ == EntryKind::Directories);
}

std::optional<std::string> DirectorySearch::next() {
  if (!directory_) return std::nullopt;
  if (kind_ == EntryKind::Directories) {
    while (dotEntriesGiven_ < 2) {
      const char* dotName = dotEntriesGiven_++ == 0 ? "." : "..";
      if (pattern_.matches(dotName)) return std::string(dotName);
    }
  }
  while (const dirent* entry = readdir(directory_.get())) {
    if (isDotEntry(entry->d_name) || !wanted(*entry)) continue;
    auto name = utf8ToGb18030(entry->d_name);
    if (!name.ok()) {
      ++skippedNames_;
      ++threadSkippedNames;
      continue;
    }
    if (pattern_.matches(entry->d_name)) return std::move(name).value();
  }
  return std::nullopt;
}

std::uint64_t takeSkippedNameCount() { return std::exchange(threadSkippedNames, 0); }

}  // namespace qm::platform
