// The directory search behind the runtime service of the same name.
//
// A search is started with a pattern path in the program's code page (GB18030):
// the folder, "/", then a file-name pattern (see wildcard.h), for instance
// "/home/me/History/*.*". It then yields bare entry names, converted to
// GB18030, one at a time, in name order. It yields either the folder's files
// or its sub-folders:
//
// - Files: every entry that is not a directory by lstat: regular files,
//   symbolic links of any kind (listed as themselves, never followed), and
//   other non-directories.
// - Directories: "." and ".." first, then the real sub-directories by lstat; a
//   symbolic link to a directory is not a sub-directory, so a walk over this
//   search never leaves the tree nor runs in a cycle.
//
// Name order is the one the desktop's own file systems keep their folders in:
// names compared with ASCII letters folded to capitals, then by their bytes
// (UTF-8 byte order is code-point order). Linux file systems return entries in
// hash order; this way the lists show the versions of one file (plan.~(1).dat,
// plan.~(12).dat, ...) next to each other, in the same order on every system.
//
// A folder that cannot be opened yields nothing. A name that is not valid
// UTF-8 has no GB18030 form: it is left out and counted, in the search and in
// the calling thread's running count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::platform {

enum class EntryKind { Files, Directories };

// The runtime service's attribute mask and flag as this program passes them:
// mask 0 with flag 1 asks for files, mask 0x10 (the directory attribute) with
// flag 0 for sub-folders. Any other pair selects nothing.
std::optional<EntryKind> entryKindFor(std::uint32_t attributeMask, std::uint32_t flag);

class DirectorySearch {
 public:
  // Never fails: a folder that cannot be opened, or a pattern path that is not
  // valid GB18030, gives a search that yields nothing.
  // The folder is read whole when the search starts.
  static DirectorySearch start(std::string_view patternPath, EntryKind kind);

  // The next entry's bare name in GB18030, or nothing when none is left.
  std::optional<std::string> next();

  // Names this search has left out so far.
  std::uint64_t skippedNames() const { return skippedNames_; }

 private:
  DirectorySearch() = default;

  std::vector<std::string> names_;  // GB18030, in the order they are yielded
  std::size_t nextName_ = 0;
  std::uint64_t skippedNames_ = 0;
};

// True when name a comes before name b in a folder's name order (UTF-8 names).
bool comesBeforeInFolder(std::string_view a, std::string_view b);

// Appends to `keys` the form of `name` that folder order compares first:
// each ASCII letter as its capital. Name a comes before name b when its form
// comes first by bytes, or when the two forms are alike and a's own bytes
// come first. For sorting many names: each is folded once, and each
// comparison is one comparison of bytes.
void appendFolderOrderKey(std::string_view name, std::string& keys);

// The count of names that the calling thread's searches have left out since
// the last call, then reset to 0.
std::uint64_t takeSkippedNameCount();

}  // namespace qm::platform
