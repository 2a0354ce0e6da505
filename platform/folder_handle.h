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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"

namespace qm::platform {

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
  static std::optional<FolderHandle> open(const std::string& path, OpenOutcome& outcome);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  FileIdentity identity() const { return identity_; }

  // The sub-folder `name`, opened without following a link, when it is still
  // the folder `listed`. `forListing`: to read its entries; otherwise only to
  // reach what lies in it.
  std::optional<FolderHandle> openSubFolder(std::string_view name, const FileIdentity& listed,
                                            bool forListing, OpenOutcome& outcome) const;

  // Every entry but "." and "..", each measured once, in the order the system
  // gives them. False when the folder cannot be read to its end.
  // REQUIRES: opened for listing; called once.
  bool readEntries(std::vector<FolderEntry>& entries);

  // Removes the file `name` when it is still the file `listed` (never a
  // folder, never through a link).
  DeleteResult removeFile(std::string_view name, const FileIdentity& listed) const;

  // True when `path` (links followed) still leads to this folder.
  bool isAt(const std::string& path) const;

 private:
  FolderHandle(std::intptr_t native, FileIdentity identity) : native_(native), identity_(identity) {}

  std::intptr_t native_ = -1;  // the system's handle
  void* listing_ = nullptr;    // the system's folder reader, once reading began
  FileIdentity identity_;
};

}  // namespace qm::platform
