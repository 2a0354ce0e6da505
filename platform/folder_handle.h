// Open folders, and the files in them reached relative to an open folder.
//
// A run holds the folder the user chose open from its start, and reaches
// everything below it relative to that handle: a sub-folder is opened by its
// name in its open parent and never through a symbolic link, and it must still
// be the folder that its parent's listing named (same identity). So neither a
// folder renamed or swapped for a link on the way, nor a path too long for the
// system, can take a scan or a deletion anywhere else. File names here are
// the file system's own bytes on Linux (UTF-8 as a rule), and UTF-8 from the
// system's UTF-16 on Windows.
//
// A file is removed only while it is still the file that was listed,
// unchanged: the same identity, size and last-write stamp. What is removed is
// what was checked: on Linux the entry is first renamed to a private name in
// its folder (never over another entry), checked there and unlinked by that
// name, and renamed back when it is not the listed file; on Windows the file
// is opened, checked through its handle and deleted through that handle.
// A file moved to the trash instead is checked in the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"
#include "platform/native_types.h"

namespace qm::platform {

struct TrashPlaces;

// What makes a folder or file the one that was listed: its device and its
// number on that device (on Windows the volume's serial number and the file
// number, the file id the folder's listing gives).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FolderEntry {
  std::string name;
  bool isFolder = false;  // a real folder; a link to one is a file of its own
  FileIdentity identity;
  std::int64_t size = 0;  // bytes; of the link itself for a symbolic link
  // The last write, in the system's own units (nanoseconds since 1970 on
  // Linux, 100 ns since 1601 on Windows): only ever compared.
  std::int64_t modified = 0;
};

// What a listing recorded of a file: it is the same file, unchanged, while
// all of these are.
struct ListedFile {
  FileIdentity identity;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const ListedFile&) const = default;
};

class FolderHandle {
 public:
  enum class OpenOutcome {
    Opened,
    Missing,     // nothing by that name
    Replaced,    // there, but not the folder that was listed (or not a folder)
    Unreadable,  // there, but the system refuses to open it
  };

  // The folder at path, following links: it is the folder the user chose.
  // On failure `why` holds the system's words for it.
  static std::optional<FolderHandle> open(const std::string& path, OpenOutcome& outcome,
                                          std::string& why);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  // How many handles, folders and files alike, this process may hold open
  // at once: its descriptor limit on Linux (RLIMIT_NOFILE, as it stands now);
  // Windows sets none below the 2^24 handles of a process.
  static std::size_t openLimit();

  FileIdentity identity() const { return identity_; }

  // The sub-folder `name`, opened without following a link, when it is still
  // the folder `listed`. `forListing`: to read its entries, and to reach what
  // lies in it; otherwise only the latter.
  std::optional<FolderHandle> openSubFolder(std::string_view name, const FileIdentity& listed,
                                            bool forListing, OpenOutcome& outcome) const;

  // Every entry but "." and "..", each measured once, in the order the system
  // gives them. False when the folder cannot be read to its end.
  // REQUIRES: opened for listing; called once.
  bool readEntries(std::vector<FolderEntry>& entries);

  // True when the entry `name` is still the file `listed`, unchanged (never
  // a folder; a link is looked at itself).
  bool holdsListedFile(std::string_view name, const ListedFile& listed) const;

  // Removes the file `name` when it is still the file `listed`, unchanged
  // (never a folder, never through a link): Changed when it is not.
  // `afterChecking`, for tests, runs between the check and the removal.
  DeleteResult removeFile(std::string_view name, const ListedFile& listed,
                          const std::function<void()>& afterChecking = {}) const;

  // Moves the file `name` to the desktop's trash (trash.h) when it is still
  // the file `listed`, unchanged, as removeFile() would remove it: Changed
  // when it is not, Failed with the cause when the trash cannot take it (it
  // then stays where it was: never deleted instead). Linux checks it aside
  // under a private name as removeFile() does and moves it from there; Windows
  // checks it through a handle and hands its path to the shell.
  DeleteResult moveFileToTrash(std::string_view name, const ListedFile& listed,
                               const TrashPlaces& places,
                               const std::function<void()>& afterChecking = {}) const;

  // True when `path` (links followed) still leads to this folder.
  bool isAt(const std::string& path) const;

 private:
  FolderHandle(NativeFolder native, FileIdentity identity) : native_(native), identity_(identity) {}

  // Renames `name` aside to a private name, checks there that it is the file
  // `listed`, and lets `act` take it by that name; unless that made it Done
  // or Gone, it is renamed back. The POSIX removal and trash share it; on
  // Windows a file is checked and taken through one handle instead.
  DeleteResult withListedFileAside(
      std::string_view name, const ListedFile& listed, const std::function<void()>& afterChecking,
      const std::function<DeleteResult(const std::string& aside)>& act) const;

  NativeFolder native_ = kNoFolder;
  void* listing_ = nullptr;  // the system's folder reader, once reading began
  FileIdentity identity_;
};

}  // namespace qm::platform
