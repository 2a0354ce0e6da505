// The folder a run holds: the folder the user dropped, opened once when the
// run starts (following links: it is the folder the user chose) and kept
// open for the run. The program goes on naming files by text paths; every
// path below the held folder is resolved against the handle and against what
// this run has read of the tree (tree_reader.h):
//
// - a directory search below it lists what the tree reader read;
// - a file's size, and whether it exists, come from the measurement taken
//   when its folder was read: no second look at the file system;
// - a deletion walks from the handle, checks that each folder on the way and
//   the file itself are still the ones listed, and unlinks the file relative
//   to its open folder. Folders stay open from one deletion to the next, so a
//   deletion costs one look at the file and the unlink.
//
// A deletion also checks, once, that the dropped path still leads to the held
// folder: when the folder has been moved away or swapped for another, the
// names on the lists no longer say where the files are, and nothing is
// deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/files/tree_reader.h"
#include "platform/file_ops.h"
#include "platform/folder_handle.h"
#include "base/mutex.h"

namespace qm::kernel {

class RunFolder {
 public:
  struct Options {
    unsigned readers = 0;  // worker threads reading the tree ahead
    TreeReader::BeforeOpening beforeOpening;
    // Called before each deletion with the path below the root. For tests.
    std::function<void(std::string_view path)> beforeRemoving;
  };
  // Readers for this machine: one per processor, none when there is one.
  static Options defaultOptions();

  // Holds the folder at `path` (the program's code page) for a run; null
  // when no folder is there. A folder that is there but cannot be opened
  // gives a run that lists nothing and counts it as unreadable.
  static std::shared_ptr<RunFolder> hold(std::string_view path, Options options);
  ~RunFolder();

  // The part of `path` below the held folder ("" for the folder itself), or
  // nothing for a path outside it.
  std::optional<std::string_view> below(std::string_view path) const;

  // The listing of folder `key` below the root, or null when this run has
  // no such folder.
  const FolderListing* listing(std::string_view key) { return tree_->listing(key); }
  // The size this run measured for the file at `path` below the root, or
  // nothing when the run did not list such a file.
  std::optional<int64_t> listedFileSize(std::string_view path) EXCLUDES(lastFolderMutex_);
  // Deletes the listed file at `path` below the root.
  platform::DeleteResult remove(std::string_view path) EXCLUDES(deletionMutex_);
  // Waits until the whole tree is read; what it left out.
  LeftOutCounts leftOut() { return tree_->finish(); }

 private:
  RunFolder(std::string rootText, std::string rootPath, std::optional<platform::FolderHandle> root,
            Options options);

  struct OpenStep {
    FolderStep step;
    platform::FolderHandle folder;
  };

  const std::string rootText_;  // code page, as the program gave it
  const std::string rootPath_;  // file-system form
  const std::optional<platform::FolderHandle> root_;
  const std::function<void(std::string_view)> beforeRemoving_;
  std::unique_ptr<TreeReader> tree_;

  // The folder the last size was asked in: the program measures the files
  // of one folder after another.
  Mutex lastFolderMutex_;
  std::string lastFolderKey_ GUARDED_BY(lastFolderMutex_);
  const FolderListing* lastFolder_ GUARDED_BY(lastFolderMutex_) = nullptr;
  std::size_t lastFile_ GUARDED_BY(lastFolderMutex_) = 0;

  Mutex deletionMutex_;
  std::optional<bool> rootInPlace_ GUARDED_BY(deletionMutex_);
  std::vector<OpenStep> openSteps_ GUARDED_BY(deletionMutex_);  // from the root down
};

// The run the program holds now, or null.
std::shared_ptr<RunFolder> heldRun();
// Replaces the held run (null: none).
void holdRun(std::shared_ptr<RunFolder> run);

}  // namespace qm::kernel
