// The folder a run holds: the folder the user dropped, opened once when the
// run starts (following links: it is the folder the user chose) and kept
// open for the run. A folder that cannot be opened is no run at all: nothing
// below it is looked up by path instead. The program goes on naming files by
// text paths; every path below the held folder is resolved against the handle
// and against what this run has read of the tree (tree_reader.h):
//
// - a directory search below it lists what the tree reader read;
// - a file's size, and whether it exists, come from the measurement taken
//   when its folder was read: no second look at the file system;
// - a deletion walks from the handle, checks that each folder on the way is
//   still the one listed, and removes the file relative to its open folder
//   only while it is still the listed file, unchanged since it was listed
//   (platform/folder_handle.h), and while every file the caller names with it
//   (the kept versions of the same file) is too. The deepest folders of the
//   way stay open from one deletion to the next; a folder above them is
//   opened again, with the same checks, when a deletion needs it, so a tree
//   deeper than the descriptors a process may hold is deleted all the same.
//
// A deletion also checks, once, that the dropped path still leads to the held
// folder: when the folder has been moved away or swapped for another, the
// names on the lists no longer say where the files are, and nothing is
// deleted. Each file a deletion leaves is noted, with why. A deletion may
// move the file to the desktop's trash instead, through the same checks; a
// file the trash cannot take is left, never deleted for good.
#pragma once

#include <atomic>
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
#include "base/result.h"
#include "platform/trash.h"

namespace qm::kernel {

class RunFolder {
 public:
  struct Options {
    unsigned readers = 0;  // worker threads reading the tree ahead
    // How many folders the tree reader may hold open for their sub-folders.
    std::size_t heldFolders = TreeReader::defaultHeldFolders();
    TreeReader::BeforeOpening beforeOpening;
    // For tests: the system error (errno on Linux) that opening the dropped
    // folder fails with; 0 to open it.
    std::function<int()> failOpening;
    // Called before each deletion with the path below the root. For tests.
    std::function<void(std::string_view path)> beforeRemoving;
    // Called between a file's check and its removal. For tests.
    std::function<void()> afterChecking;
    // Where a deletion to the trash puts the files.
    platform::TrashPlaces trashPlaces;
  };
  // Readers for this machine (one per processor, none when there is one)
  // and the user's own trash.
  static Options defaultOptions();

  // Holds the folder at `path` (the program's code page) for a run; the
  // system's words for why not when it cannot be opened as a folder.
  static Result<std::shared_ptr<RunFolder>> hold(std::string_view path, Options options);
  ~RunFolder();

  // The part of `path` below the held folder ("" for the folder itself), or
  // nothing for a path outside it.
  std::optional<std::string_view> below(std::string_view path) const;

  // The listing of folder `key` below the root, or null when this run has
  // no such folder.
  const FolderListing* listing(std::string_view key) { return tree_->listing(key); }
  // Where the file at `path` below the root would be listed: the listing of
  // its folder (null when this run has no such folder) and its name there.
  struct Place {
    const FolderListing* folder = nullptr;
    std::string_view name;
  };
  Place placeOf(std::string_view path);
  // The size this run measured for the file at `path` below the root, or
  // nothing when the run did not list such a file.
  std::optional<int64_t> listedFileSize(std::string_view path);

  // A deletion's outcome (QM_DELETE_*) and, for QM_DELETE_FAILED, the
  // system's words (UTF-8).
  struct Removal {
    int32_t outcome;
    std::string cause;
  };
  // How a file leaves its folder.
  enum class Way {
    Delete,   // for good
    ToTrash,  // into the desktop's trash; a file the trash cannot take stays
  };
  // Deletes the listed file at `path` below the root (or moves it to the
  // trash) while it, and each listed file at the paths `unchanged` (below
  // the root), is as listed.
  Removal remove(std::string_view path, const std::vector<std::string_view>& unchanged,
                 Way way = Way::Delete) EXCLUDES(deletionMutex_);

  // A file a deletion left: its path (file-system form), the outcome, the cause.
  struct LeftFile {
    std::string path;
    Removal removal;
  };
  // How many deletions this run has been asked for so far.
  std::size_t removalsAsked() const { return removalsAsked_.load(std::memory_order_relaxed); }

  // The `index`-th file the deletions left, in the order they were asked.
  std::optional<LeftFile> leftFile(std::size_t index) EXCLUDES(deletionMutex_);

  // Waits until the whole tree is read; what it left out.
  LeftOutCounts leftOut() { return tree_->finish(); }

 private:
  RunFolder(std::string rootText, std::string rootPath, platform::FolderHandle root,
            Options options);

  // A folder on the way from the root to the last deletion's file; only the
  // deepest few stay open.
  struct OpenStep {
    FolderStep step;
    std::optional<platform::FolderHandle> folder;
  };
  // A listed file: its folder's key, its name in the file system's form and
  // what its listing recorded.
  struct Listed {
    std::string_view key;
    std::string name;
    platform::ListedFile file;
  };

  std::optional<Listed> listedAt(std::string_view path);
  Removal removeListed(std::string_view path, const std::vector<std::string_view>& unchanged,
                       Way way) REQUIRES(deletionMutex_);
  // The folder `key`, open for reaching what lies in it; null when it is no
  // longer the folder listed (`missing` when nothing is there).
  const platform::FolderHandle* openFolder(std::string_view key, bool& missing)
      REQUIRES(deletionMutex_);

  const std::string rootText_;  // code page, as the program gave it
  const std::string rootPath_;  // file-system form
  const platform::FolderHandle root_;
  const std::function<void(std::string_view)> beforeRemoving_;
  const std::function<void()> afterChecking_;
  const platform::TrashPlaces trashPlaces_;
  std::unique_ptr<TreeReader> tree_;

  Mutex deletionMutex_;
  std::optional<bool> rootInPlace_ GUARDED_BY(deletionMutex_);
  std::vector<OpenStep> openSteps_ GUARDED_BY(deletionMutex_);  // from the root down
  std::vector<LeftFile> left_ GUARDED_BY(deletionMutex_);
  std::atomic<std::size_t> removalsAsked_{0};  // read by a host's progress
};

// The run the program holds now, or null.
std::shared_ptr<RunFolder> heldRun();
// The same, and the number of times a run was held so far: the number
// changes whenever the held run does.
std::shared_ptr<RunFolder> heldRun(uint64_t& holding);
// That number now; cheap, for telling whether the run held is still the one
// held when the number was taken.
uint64_t heldRunHolding();
// Replaces the held run (null: none).
void holdRun(std::shared_ptr<RunFolder> run);
// Holds the folder at `path` for the next run: "" when it is held, else the
// system's words for why it cannot be (the run held before stays held).
std::string holdRunFolder(std::string_view path, RunFolder::Options options);
// What the held run left out, of the kind `what` (QM_LEFT_OUT_*); 0 without
// a run or for a kind this kernel does not know.
uint64_t heldRunLeftOut(uint64_t what);
// Deletes through the held run the listed file at `path` (the program's
// path, in its code page) while the files at `unchanged` are as listed;
// `way` is a QM_DELETE_WAY_*. A path outside the run, or a way this kernel
// does not know, deletes nothing (QM_DELETE_NOT_LISTED).
RunFolder::Removal removeFromHeldRun(std::string_view path,
                                     const std::vector<std::string_view>& unchanged, uint64_t way);

}  // namespace qm::kernel
