// The tree reader: reads the folders of a run's tree, each exactly once, and
// keeps what each held. Worker threads read the tree ahead, in the order a
// depth-first walk (files of a folder before its sub-folders, sub-folders in
// folder order) will ask for it, so the program's own walk finds each folder
// already read; a folder nobody has read yet when it is asked for is read by
// the thread that asks.
//
// Every folder is opened by name in its parent, never through a link, and
// must still be the folder its parent's listing named. A folder once read
// stays open until the last of its sub-folders to be read ahead has been
// opened in it; at most a budget of folders (a small share of the handles
// the process may hold) are kept open so, and past it a folder is reached
// from the nearest folder above it still open, or from the run's root, step
// by step, each step checked as the last is. So a sub-folder is read in the
// parent that was listed, wherever that parent has been moved since. Each
// entry is measured once, when its folder is read.
//
// Folders are known by their path below the root in the program's code page
// ("" for the root, "a/b" below it). A name that has no form in the code page
// cannot be shown to the program: such a file, or such a folder with all it
// holds, is left out and counted; so is a folder that cannot be read, and a
// folder on another file system than the root (a mount point in the tree:
// the user chose the root's file system, not what is mounted in it). Folders
// whose names begin with "." are not read ahead (the program's walk does not
// enter them) but are read when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/folder_handle.h"
#include "base/mutex.h"

namespace qm::kernel {

// A listed file in 32 bytes: a run keeps one for every file of the tree.
struct FileRecord {
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified = 0;  // the system's last-write stamp (platform::FolderEntry)
  uint32_t nameOffset = 0;
  uint16_t nameLength = 0;  // a name is at most 255 bytes, 510 in the code page
  uint16_t device = 0;      // index into the listing's devices
};
static_assert(sizeof(FileRecord) == 32);

struct SubFolderRecord {
  uint32_t nameOffset = 0;
  uint32_t nameLength = 0;
};

// What one folder held when it was read. Never changes once published.
struct FolderListing {
  bool readable = false;
  std::string names;                        // code-page names, one after another
  std::vector<FileRecord> files;            // in folder order
  std::vector<SubFolderRecord> subFolders;  // those the program can name, in folder order
  std::vector<uint32_t> filesByName;        // indexes into files, by name bytes
  std::vector<uint64_t> devices;            // of the files: nearly always one

  platform::FileIdentity identity(const FileRecord& file) const {
    return {devices[file.device], file.inode};
  }
  platform::ListedFile listed(const FileRecord& file) const {
    return {identity(file), file.size, file.modified};
  }

  std::string_view name(uint32_t offset, uint32_t length) const {
    return std::string_view(names).substr(offset, length);
  }
  // The file listed under `name`, or null. `hint`: where to look first (a
  // caller asking in folder order passes the last index plus 1); set to
  // where it was found.
  const FileRecord* file(std::string_view name) const;
  const FileRecord* file(std::string_view name, std::size_t& hint) const;
};

// What the reading left out, and why.
struct LeftOutCounts {
  uint64_t namelessFiles = 0;  // no code-page form of the name, or of a folder above
  uint64_t namelessFolders = 0;
  uint64_t unreadableFolders = 0;       // refused, or no longer the folder that was listed
  uint64_t otherFileSystemFolders = 0;  // on another file system than the root
};

// One step of the way from the root to a folder.
struct FolderStep {
  std::string name;  // file-system bytes
  platform::FileIdentity identity;
};

class TreeReader {
 public:
  // Called on the reading thread before a folder is opened, with its path
  // below the root in file-system bytes. For tests.
  using BeforeOpening = std::function<void(std::string_view folder)>;

  // How many folders a reader holds open for their sub-folders at most, by
  // default: an eighth of the handles the process may hold, and never more
  // than 256 (a tree's depth, nearly always far less, is what it takes).
  static std::size_t defaultHeldFolders();

  // `root` must outlive the reader. `heldFolders`: the budget of folders
  // held open for their sub-folders (0: each folder is opened from the root).
  TreeReader(const platform::FolderHandle& root, unsigned workers, BeforeOpening hook,
             std::size_t heldFolders = defaultHeldFolders());
  ~TreeReader();
  TreeReader(const TreeReader&) = delete;
  TreeReader& operator=(const TreeReader&) = delete;

  // The listing of folder `key`, read now unless a worker has; null when
  // the tree holds no such folder for the program.
  const FolderListing* listing(std::string_view key) EXCLUDES(mutex_);
  // The steps from the root to folder `key` (none for the root itself);
  // false when the tree holds no such folder.
  bool stepsTo(std::string_view key, std::vector<FolderStep>& steps) EXCLUDES(mutex_);
  // Reads whatever is left of the tree, then what it left out.
  LeftOutCounts finish() EXCLUDES(mutex_);

 private:
  static constexpr uint32_t kNoParent = UINT32_MAX;
  enum class State { Waiting, Reading, Read };

  struct Node {
    // Set when the node is made, never changed.
    uint32_t parent = kNoParent;
    std::string key;   // path below the root, code page; empty when not shown
    std::string name;  // in its parent, file-system bytes
    platform::FileIdentity identity;
    std::vector<uint32_t> order;  // sub-folder positions from the root: depth-first order
    bool shown = true;            // the program can name it
    bool readAhead = false;       // queued, and counted in unfinished_ until read
    // Written by the one thread that set Reading, published by Read.
    FolderListing listing;
  };

  // A folder held open after its reading, shared with the threads opening
  // its sub-folders in it: the last of them to let go closes it.
  struct HeldFolder {
    std::shared_ptr<const platform::FolderHandle> handle;
    uint32_t unopened = 0;  // sub-folders read ahead that are still to be opened
  };

  struct LaterInWalk {
    const TreeReader* reader;
    bool operator()(uint32_t a, uint32_t b) const NO_THREAD_SAFETY_ANALYSIS;
  };

  void work() EXCLUDES(mutex_);
  // Reads node `index` (claimed: state Reading) and publishes it.
  void read(uint32_t index) EXCLUDES(mutex_);
  // Claims the next folder to read ahead: false when none is queued.
  bool claimNext(uint32_t& index) REQUIRES(mutex_);
  // The folder of node `index`, opened for listing; `counted` when its
  // failure to open is one to count as unreadable.
  std::optional<platform::FolderHandle> openNode(uint32_t index, bool& counted) EXCLUDES(mutex_);
  void addNode(Node node, bool readAhead) REQUIRES(mutex_);

  const platform::FolderHandle& root_;
  const BeforeOpening hook_;
  const uint64_t rootDevice_;
  const std::size_t heldBudget_;

  Mutex mutex_;
  ConditionVariable changed_;
  std::deque<Node> nodes_ GUARDED_BY(mutex_);
  std::vector<State> states_ GUARDED_BY(mutex_);
  std::vector<HeldFolder> held_ GUARDED_BY(mutex_);  // by node; a handle in at most heldBudget_
  std::size_t heldCount_ GUARDED_BY(mutex_) = 0;
  std::unordered_map<std::string, uint32_t> byKey_ GUARDED_BY(mutex_);
  std::vector<uint32_t> queue_ GUARDED_BY(mutex_);  // a heap, earliest in the walk on top
  uint64_t unfinished_ GUARDED_BY(mutex_) = 0;
  LeftOutCounts leftOut_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;

  std::vector<std::thread> workers_;
};

}  // namespace qm::kernel
