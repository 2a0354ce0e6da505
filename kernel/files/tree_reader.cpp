/*
 * Reads a folder tree into one listing per folder, shared between worker threads and the threads
 * that ask. A folder is claimed under the mutex by turning its state from Waiting to Reading, so a
 * single thread reads it; read() opens it through openNode(), sorts its entries and builds the
 * listing without the lock. It then publishes the listing and adds the sub-folders as new nodes in
 * one locked step, and wakes the waiters. A folder can be looked up once its parent has been read,
 * so callers go from the root downwards. finish() joins in the reading until nothing queued is
 * left.
 */
#include "kernel/files/tree_reader.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/code_page.h"
#include "platform/directory_search.h"
#include "platform/thread_name.h"

namespace qm::kernel {
namespace {

// The name in the program's code page, or nothing when it has no form
// there: the name itself when it is ASCII (the same in both), else its
// conversion, kept in `converted`.
std::optional<std::string_view> codePageName(const std::string& name, std::string& converted) {
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // A view of the caller's string, as the one below is of `converted`: both strings must outlive
    // its use.
    return std::string_view(name);
  }
  auto result = platform::utf8ToGb18030(name);
  if (!result) return std::nullopt;
  converted = std::move(result).value();
  return std::string_view(converted);
}

bool beginsWithDot(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

const FileRecord* FolderListing::file(std::string_view wanted) const {
  const auto found = std::lower_bound(
      filesByName.begin(), filesByName.end(), wanted, [this](uint32_t index, std::string_view n) {
        return name(files[index].nameOffset, files[index].nameLength) < n;
      });
  if (found == filesByName.end()) return nullptr;
  const FileRecord& record = files[*found];
  // The search gives the first name not less than the wanted one, which may be a greater one:
  // among "a" and "c", "b" lands on "c".
  return name(record.nameOffset, record.nameLength) == wanted ? &record : nullptr;
}

const FileRecord* FolderListing::file(std::string_view wanted, std::size_t& hint) const {
  // The program asks in folder order, each file twice, passing over the
  // files of a group it does not ask for: the hint or one of the few after
  // it nearly always. Lengths first, then the bytes.
  constexpr std::size_t kLookAhead = 8;
  // Up to nine places are tried: a hint of 5 looks at 5 to 13. A hint one past the last file tries
  // none and falls through to the search by name.
  for (std::size_t at = hint; at < files.size() && at <= hint + kLookAhead; ++at) {
    const FileRecord& record = files[at];
    if (record.nameLength == wanted.size() &&
        std::memcmp(names.data() + record.nameOffset, wanted.data(), wanted.size()) == 0) {
      hint = at;
      return &record;
    }
  }
  const FileRecord* found = file(wanted);
  if (found != nullptr) hint = static_cast<std::size_t>(found - files.data());
  return found;
}

bool TreeReader::LaterInWalk::operator()(uint32_t a, uint32_t b) const {
  // The standard heap keeps its greatest element on top, so the later folder must compare as less.
  // Orders compare number by number: {0} comes before {0,3}, and that before {1}. Reads nodes_, so
  // the caller must hold the mutex.
  return reader->nodes_[b].order < reader->nodes_[a].order;
}

std::size_t TreeReader::defaultHeldFolders() {
  constexpr std::size_t kMostHeld = 256;
  // A limit of 1024 handles gives 128 folders, one of 2048 or more gives 256, and one below 8
  // gives none.
  return std::min(platform::FolderHandle::openLimit() / 8, kMostHeld);
}

TreeReader::TreeReader(const platform::FolderHandle& root, unsigned workers, BeforeOpening hook,
                       std::size_t heldFolders)
    : root_(root),
      hook_(std::move(hook)),
      rootDevice_(root.identity().device),
      heldBudget_(heldFolders) {
  {
    // The root is queued before a worker starts, because work() returns as soon as unfinished_ is
    // 0.
    MutexLock lock(mutex_);
    Node top;
    top.identity = root_.identity();
    addNode(std::move(top), true);
  }
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    // Without a thread of its own the tree is still read, by those who ask.
    try {
      workers_.emplace_back([this] {
        platform::nameThisThread("qm-tree-reader");
        work();
      });
    } catch (const std::system_error&) {
      break;
    }
  }
}

TreeReader::~TreeReader() {
  {
    MutexLock lock(mutex_);
    // Set under the mutex, so that a worker between its test and its wait cannot miss the notice.
    // A worker in the middle of a folder finishes it before the join returns.
    stopping_ = true;
  }
  changed_.notifyAll();
  for (std::thread& worker : workers_) worker.join();
}

// nodes_, states_ and held_ grow together, so one index serves all three. The node must be in
// nodes_ before its index enters the heap, whose comparison reads its order.
void TreeReader::addNode(Node node, bool readAhead) {
  const auto index = static_cast<uint32_t>(nodes_.size());
  node.readAhead = readAhead;
  if (node.shown) byKey_.emplace(node.key, index);
  nodes_.push_back(std::move(node));
  states_.push_back(State::Waiting);
  held_.emplace_back();
  if (readAhead) {
    ++unfinished_;
    queue_.push_back(index);
    std::push_heap(queue_.begin(), queue_.end(), LaterInWalk{this});
  }
}

bool TreeReader::claimNext(uint32_t& index) {
  while (!queue_.empty()) {
    std::pop_heap(queue_.begin(), queue_.end(), LaterInWalk{this});
    index = queue_.back();
    queue_.pop_back();
    // listing() claims a folder without taking it out of the queue, so an entry may be out of date
    // by now and is passed over.
    if (states_[index] == State::Waiting) {
      states_[index] = State::Reading;
      return true;
    }
  }
  return false;
}

void TreeReader::work() {
  while (true) {
    uint32_t index = 0;
    {
      MutexLock lock(mutex_);
      bool claimed = false;
      // An empty queue is not the end while unfinished_ is above 0: a folder still being read may
      // add sub-folders.
      while (!stopping_ && unfinished_ > 0) {
        if ((claimed = claimNext(index))) break;
        changed_.wait(mutex_);
      }
      if (!claimed) return;
    }
    read(index);
  }
}

const FolderListing* TreeReader::listing(std::string_view key) {
  uint32_t index = 0;
  {
    MutexLock lock(mutex_);
    const auto found = byKey_.find(std::string(key));
    if (found == byKey_.end()) return nullptr;
    index = found->second;
    // A folder nobody has claimed is read by this thread; one being read is waited for; one
    // already read is returned at once. The pointer stays valid for the reader's life, since a
    // deque does not move its elements when it grows at the end and no node is removed.
    if (states_[index] == State::Waiting) {
      states_[index] = State::Reading;
    } else {
      while (states_[index] != State::Read) changed_.wait(mutex_);
      return &nodes_[index].listing;
    }
  }
  read(index);
  MutexLock lock(mutex_);
  return &nodes_[index].listing;
}

bool TreeReader::stepsTo(std::string_view key, std::vector<FolderStep>& steps) {
  MutexLock lock(mutex_);
  const auto found = byKey_.find(std::string(key));
  if (found == byKey_.end()) return false;
  steps.clear();
  // Climbs from the folder to the root, which is no step itself: "a/b" gives b, a, and is then
  // turned round.
  for (uint32_t index = found->second; nodes_[index].parent != kNoParent;
       index = nodes_[index].parent) {
    steps.push_back({nodes_[index].name, nodes_[index].identity});
  }
  std::reverse(steps.begin(), steps.end());
  return true;
}

LeftOutCounts TreeReader::finish() {
  while (true) {
    uint32_t index = 0;
    {
      // Reads along instead of just waiting, so it ends without workers too. Folders not read
      // ahead are not waited for.
      MutexLock lock(mutex_);
      while (unfinished_ > 0 && !claimNext(index)) changed_.wait(mutex_);
      if (unfinished_ == 0) return leftOut_;
    }
    read(index);
  }
}

std::optional<platform::FolderHandle> TreeReader::openNode(uint32_t index, bool& counted) {
  // The steps down to this folder from the nearest folder above it still
  // held open, or else from the root.
  std::vector<FolderStep> steps;
  std::shared_ptr<const platform::FolderHandle> from;
  // The parent's handle, when this was the last sub-folder it was held for:
  // let go once this one is open, outside the lock.
  std::shared_ptr<const platform::FolderHandle> released;
  std::string below;
  {
    MutexLock lock(mutex_);
    const uint32_t parent = nodes_[index].parent;
    // For a/b/c with a held open and b not, this collects c and b and stops at a's handle. The
    // shared copy keeps that handle open here even if another thread lets it go meanwhile.
    for (uint32_t at = index; nodes_[at].parent != kNoParent && !from; at = nodes_[at].parent) {
      steps.push_back({nodes_[at].name, nodes_[at].identity});
      from = held_[nodes_[at].parent].handle;
    }
    // Counted down before the opening is tried, so a sub-folder that fails to open does not keep
    // its parent held. Sub-folders not read ahead were not counted in and must not be counted out.
    if (parent != kNoParent && nodes_[index].readAhead && held_[parent].handle &&
        --held_[parent].unopened == 0) {
      released = std::move(held_[parent].handle);
      --heldCount_;
    }
    if (hook_) {
      for (uint32_t at = index; nodes_[at].parent != kNoParent; at = nodes_[at].parent) {
        below.insert(0, below.empty() ? nodes_[at].name : nodes_[at].name + "/");
      }
    }
  }
  std::reverse(steps.begin(), steps.end());
  // Called without the lock, after the identities were taken and before anything is opened, so a
  // change made in the hook meets the checks below.
  if (hook_) hook_(below);
  using Outcome = platform::FolderHandle::OpenOutcome;
  Outcome outcome = Outcome::Opened;
  counted = true;
  // Only the root has no steps; it is opened anew through "." and gives a handle separate from
  // root_.
  if (steps.empty()) return root_.openSubFolder(".", root_.identity(), true, outcome);
  std::optional<platform::FolderHandle> folder;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const platform::FolderHandle& in = i > 0 ? *folder : from ? *from : root_;
    // The call is complete before its result replaces `folder`, so `in` may refer to the old one.
    folder = in.openSubFolder(steps[i].name, steps[i].identity, i + 1 == steps.size(), outcome);
    if (!folder) {
      // A folder that is gone, or whose way there is gone, is not counted as unreadable.
      counted = outcome != Outcome::Missing;
      return std::nullopt;
    }
  }
  return folder;
}

void TreeReader::read(uint32_t index) {
  Node* node = nullptr;
  {
    // Other threads may be adding nodes, so the lookup needs the lock; the pointer stays good
    // after it.
    MutexLock lock(mutex_);
    node = &nodes_[index];
  }
  // Only this thread writes the listing until it is published below; the
  // node's other fields never change.
  FolderListing& listing = node->listing;
  LeftOutCounts counts;
  std::vector<Node> children;
  std::vector<bool> childReadAhead;

  bool counted = false;
  std::vector<platform::FolderEntry> entries;
  auto folder = openNode(index, counted);
  if (!folder || !folder->readEntries(entries)) {
    // Entries read before a failure are dropped, so a listing is whole or empty.
    if (folder || counted) ++counts.unreadableFolders;
    entries.clear();
  } else {
    listing.readable = node->shown;
  }
  std::size_t nameBytes = 0;
  for (const platform::FolderEntry& entry : entries) nameBytes += entry.name.size();
  // Sorted by place, not moved: an entry is far larger than its number. Each
  // name is folded once, all into one block, so that a comparison is one of
  // bytes.
  std::string keys;
  keys.reserve(nameBytes);
  std::vector<uint32_t> keyAt(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keyAt[i] = static_cast<uint32_t>(keys.size());
    platform::appendFolderOrderKey(entries[i].name, keys);
  }
  const auto key = [&](uint32_t place) {
    // Relies on a key being as long as its name: "ab" and "c" have keys starting at 0 and 2.
    return std::string_view(keys).substr(keyAt[place], entries[place].name.size());
  };
  std::vector<uint32_t> inFolderOrder(entries.size());
  for (uint32_t i = 0; i < inFolderOrder.size(); ++i) inFolderOrder[i] = i;
  std::sort(inFolderOrder.begin(), inFolderOrder.end(), [&](uint32_t a, uint32_t b) {
    const int order = key(a).compare(key(b));
    // Names alike but for folding, such as "A" and "a", go by their bytes, so the order does not
    // depend on how the system returned them.
    return order != 0 ? order < 0 : entries[a].name < entries[b].name;
  });
  listing.names.reserve(nameBytes);
  listing.files.reserve(entries.size());
  uint32_t position = 0;
  for (const uint32_t place : inFolderOrder) {
    platform::FolderEntry& entry = entries[place];
    std::string converted;
    std::optional<std::string_view> name;
    // Below a folder that cannot be shown nothing gets a name, so its files count as nameless even
    // if their own names would convert.
    if (node->shown) name = codePageName(entry.name, converted);
    if (!entry.isFolder) {
      if (!name) {
        ++counts.namelessFiles;
        continue;
      }
      auto device =
          std::find(listing.devices.begin(), listing.devices.end(), entry.identity.device);
      if (device == listing.devices.end()) {
        listing.devices.push_back(entry.identity.device);
        device = listing.devices.end() - 1;
      }
      // The offset is the length of `names` before this name is appended, so the record must be
      // made first.
      listing.files.push_back({entry.identity.inode, entry.size, entry.modified,
                               static_cast<uint32_t>(listing.names.size()),
                               static_cast<uint16_t>(name->size()),
                               static_cast<uint16_t>(device - listing.devices.begin())});
      listing.names += *name;
      continue;
    }
    const bool entered = !beginsWithDot(entry.name);
    if (entry.identity.device != rootDevice_) {
      if (entered) ++counts.otherFileSystemFolders;
      continue;
    }
    Node child;
    child.parent = index;
    child.identity = entry.identity;
    child.order = node->order;
    // The second sub-folder of a folder with order {2} gets {2,1}.
    child.order.push_back(position++);
    child.shown = name.has_value();
    if (child.shown) {
      child.key = node->key.empty() ? std::string(*name) : node->key + "/" + std::string(*name);
      listing.subFolders.push_back(
          {static_cast<uint32_t>(listing.names.size()), static_cast<uint32_t>(name->size())});
      listing.names += *name;
    } else if (entered) {
      ++counts.namelessFolders;
    }
    child.name = std::move(entry.name);
    // A nameless folder is still kept for reading, so that what it holds is counted, unless its
    // name begins with "." and the walk would not enter it. Below a folder not read ahead nothing
    // is read ahead either.
    if (child.shown || entered) {
      childReadAhead.push_back(entered && node->readAhead);
      children.push_back(std::move(child));
    }
  }
  listing.files.shrink_to_fit();
  const auto readAhead =
      static_cast<uint32_t>(std::count(childReadAhead.begin(), childReadAhead.end(), true));
  // Kept open for the sub-folders to be read ahead, which are opened in it
  // (the root's are opened in the run's own handle).
  std::shared_ptr<const platform::FolderHandle> kept;
  if (folder && readAhead > 0 && node->parent != kNoParent) {
    kept = std::make_shared<const platform::FolderHandle>(std::move(*folder));
  }
  listing.filesByName.resize(listing.files.size());
  for (uint32_t i = 0; i < listing.files.size(); ++i) listing.filesByName[i] = i;
  // Folder order is nearly always byte order too: letter case folds only
  // against the few signs between the capitals and the small letters.
  const auto byName = [&listing](uint32_t a, uint32_t b) {
    return listing.name(listing.files[a].nameOffset, listing.files[a].nameLength) <
           listing.name(listing.files[b].nameOffset, listing.files[b].nameLength);
  };
  if (!std::is_sorted(listing.filesByName.begin(), listing.filesByName.end(), byName)) {
    std::sort(listing.filesByName.begin(), listing.filesByName.end(), byName);
  }

  {
    MutexLock lock(mutex_);
    // Past the budget the handle stays in `kept` and is closed on return, outside the lock.
    if (kept && heldCount_ < heldBudget_) {
      held_[index] = {std::move(kept), readAhead};
      ++heldCount_;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      addNode(std::move(children[i]), childReadAhead[i]);
    }
    leftOut_.namelessFiles += counts.namelessFiles;
    leftOut_.namelessFolders += counts.namelessFolders;
    leftOut_.unreadableFolders += counts.unreadableFolders;
    leftOut_.otherFileSystemFolders += counts.otherFileSystemFolders;
    states_[index] = State::Read;
    // The sub-folders were added to the count under this same lock, so it cannot be seen at 0
    // while some are still to be read.
    if (nodes_[index].readAhead) --unfinished_;
  }
  // Wakes all, because the waiters want different things: a folder to claim, one certain listing,
  // or the end of the reading.
  changed_.notifyAll();
}

}  // namespace qm::kernel
