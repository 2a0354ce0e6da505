/*
 * Turns the program's text paths into lookups and deletions under one open root folder.
 * RunFolder::below cuts a path down to its part under the root, listedAt finds that part in the
 * tree reader's listings, and openFolder walks there from the root handle. remove takes the
 * deletion lock and lets removeListed make its checks before the file is touched. The free
 * functions at the end share one current run behind heldMutex, with a counter that changes at each
 * replacement.
 */
#include "kernel/files/run_folder.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "platform/code_page.h"
#include "platform/processors.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel {
namespace {

// A path below the root split into its folder's key and the last name.
std::pair<std::string_view, std::string_view> folderAndName(std::string_view path) {
  // "a/b/c.txt" gives the key "a/b" and the name "c.txt"; a bare "c.txt" gives the empty key,
  // which stands for the root. Both parts are views into the caller's text.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<std::string> fileSystemName(std::string_view name) {
  auto converted = platform::gb18030ToUtf8(name);
  if (!converted) return std::nullopt;
  return std::move(converted).value();
}

int32_t outcomeOf(platform::DeleteOutcome outcome) {
  switch (outcome) {
    case platform::DeleteOutcome::Done: return QM_DELETE_DONE;
    case platform::DeleteOutcome::Gone: return QM_DELETE_GONE;
    case platform::DeleteOutcome::Changed: return QM_DELETE_CHANGED;
    case platform::DeleteOutcome::Failed: break;
  }
  return QM_DELETE_FAILED;
}

// The deepest folders of a deletion's way that stay open for the next one.
constexpr std::size_t kOpenFoldersKept = 32;

Mutex heldMutex;
std::shared_ptr<RunFolder> held GUARDED_BY(heldMutex);
std::atomic<uint64_t> holdings{0};  // written under heldMutex

}  // namespace

RunFolder::Options RunFolder::defaultOptions() {
  const unsigned processors = platform::usableProcessors();
  Options options;
  // With 8 usable processors there are 8 readers; with one there are 0.
  options.readers = processors > 1 ? processors : 0;
  options.trashPlaces = platform::TrashPlaces::fromProcess();
  return options;
}

Result<std::shared_ptr<RunFolder>> RunFolder::hold(std::string_view path, Options options) {
  auto utf8 = platform::gb18030ToUtf8(path);
  if (!utf8) return Error{std::generic_category().message(EILSEQ)};
  if (options.failOpening) {
    if (const int error = options.failOpening())
      return Error{std::system_category().message(error)};
  }
  platform::FolderHandle::OpenOutcome outcome = platform::FolderHandle::OpenOutcome::Opened;
  std::string why;
  auto root = platform::FolderHandle::open(*utf8, outcome, why);
  if (!root) return Error{std::move(why)};
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<RunFolder>(
      new RunFolder(std::string(path), std::move(*utf8), std::move(*root), std::move(options)));
}

RunFolder::RunFolder(std::string rootText, std::string rootPath, platform::FolderHandle root,
                     Options options)
    : rootText_(std::move(rootText)),
      rootPath_(std::move(rootPath)),
      root_(std::move(root)),
      beforeRemoving_(std::move(options.beforeRemoving)),
      afterChecking_(std::move(options.afterChecking)),
      trashPlaces_(std::move(options.trashPlaces)),
      tree_(std::make_unique<TreeReader>(root_, options.readers, std::move(options.beforeOpening),
                                         options.heldFolders)) {}

// The reader's threads end before the root they read from is closed.
RunFolder::~RunFolder() { tree_.reset(); }

// With the root given as "/data/", "/data/a/b.txt" gives "a/b.txt" and "/data" gives "".
// "/database/x" also starts with "/data" but is refused, because the next character is not a
// slash. The root "/" keeps its slash, so nothing more is stripped from the front. The result is a
// view into `path`.
std::optional<std::string_view> RunFolder::below(std::string_view path) const {
  std::string_view root = rootText_;
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (!path.starts_with(root)) return std::nullopt;
  std::string_view rest = path.substr(root.size());
  if (rest.empty()) return rest;
  if (root != "/") {
    if (rest.front() != '/') return std::nullopt;
    rest.remove_prefix(1);
  }
  if (rest.ends_with('/')) rest.remove_suffix(1);
  return rest;
}

RunFolder::Place RunFolder::placeOf(std::string_view path) {
  const auto [key, name] = folderAndName(path);
  return {tree_->listing(key), name};
}

std::optional<int64_t> RunFolder::listedFileSize(std::string_view path) {
  const Place place = placeOf(path);
  const FileRecord* file = place.folder != nullptr ? place.folder->file(place.name) : nullptr;
  if (file == nullptr) return std::nullopt;
  return file->size;
}

// The listing is searched with the name in the program's code page, while the returned name is
// UTF-8 for the folder handle. The key stays a view into `path`, so the result must not outlive
// that text.
std::optional<RunFolder::Listed> RunFolder::listedAt(std::string_view path) {
  const auto [key, name] = folderAndName(path);
  const FolderListing* folder = tree_->listing(key);
  const FileRecord* file = folder != nullptr ? folder->file(name) : nullptr;
  if (file == nullptr) return std::nullopt;
  auto name8 = fileSystemName(name);
  if (!name8) return std::nullopt;
  return Listed{key, std::move(*name8), folder->listed(*file)};
}

// Reuses what the last call left open. After a/b/c, a call for a/b/d keeps the first two steps,
// drops c and opens d inside b. A step is shared only if both name and identity match. The
// returned pointer leads into openSteps_ (or to root_) and holds only until the next call.
const platform::FolderHandle* RunFolder::openFolder(std::string_view key, bool& missing) {
  missing = false;
  std::vector<FolderStep> steps;
  if (!tree_->stepsTo(key, steps)) return nullptr;
  std::size_t common = 0;
  while (common < openSteps_.size() && common < steps.size() &&
         openSteps_[common].step.name == steps[common].name &&
         openSteps_[common].step.identity == steps[common].identity) {
    ++common;
  }
  openSteps_.erase(openSteps_.begin() + static_cast<std::ptrdiff_t>(common), openSteps_.end());
  // The open folders are the deepest of the way: from the deepest one still
  // open on the way (or the root), each folder is opened in its parent.
  std::size_t from = common;
  while (from > 0 && !openSteps_[from - 1].folder) --from;
  using Outcome = platform::FolderHandle::OpenOutcome;
  for (std::size_t i = from; i < steps.size(); ++i) {
    // The parent is open at this point: the loop starts just below the deepest open step, and each
    // round opens the next one.
    const platform::FolderHandle& parent = i == 0 ? root_ : *openSteps_[i - 1].folder;
    Outcome outcome = Outcome::Opened;
    auto opened = parent.openSubFolder(steps[i].name, steps[i].identity, false, outcome);
    if (!opened) {
      missing = outcome == Outcome::Missing;
      // Cuts off the step that failed and those below it; the ones above stay for the next call.
      openSteps_.resize(i);
      return nullptr;
    }
    if (i < openSteps_.size()) {
      openSteps_[i].folder = std::move(*opened);
    } else {
      openSteps_.push_back({steps[i], std::move(*opened)});
    }
    // Opening step 32 closes step 0, and opening step 40 closes step 8. The entry itself stays, so
    // its name and identity can still be matched and the folder reopened.
    if (i >= kOpenFoldersKept) openSteps_[i - kOpenFoldersKept].folder.reset();
  }
  return steps.empty() ? &root_ : &*openSteps_[steps.size() - 1].folder;
}

RunFolder::Removal RunFolder::removeListed(std::string_view path,
                                           const std::vector<std::string_view>& unchanged,
                                           Way way) {
  // Asked once per run and remembered, so a root found out of place blocks every later deletion of
  // this run too.
  if (!rootInPlace_) rootInPlace_ = root_.isAt(rootPath_);
  if (!*rootInPlace_) return {QM_DELETE_FOLDER_MOVED, {}};
  const auto target = listedAt(path);
  if (!target) return {QM_DELETE_NOT_LISTED, {}};
  bool missing = false;
  // Opening the file's own folder first lets GONE or CHANGED be reported before a kept file can
  // answer KEPT_CHANGED. The pointer is fetched again after the loop, since opening a kept file's
  // folder may drop the entry it points to.
  const platform::FolderHandle* folder = openFolder(target->key, missing);
  if (folder == nullptr) return {missing ? QM_DELETE_GONE : QM_DELETE_CHANGED, {}};
  for (const std::string_view other : unchanged) {
    const auto kept = listedAt(other);
    const platform::FolderHandle* keptFolder = kept ? openFolder(kept->key, missing) : nullptr;
    if (keptFolder == nullptr || !keptFolder->holdsListedFile(kept->name, kept->file)) {
      return {QM_DELETE_KEPT_CHANGED, {}};
    }
  }
  // The kept files' folders may have been opened after the file's own.
  folder = openFolder(target->key, missing);
  if (folder == nullptr) return {missing ? QM_DELETE_GONE : QM_DELETE_CHANGED, {}};
  platform::DeleteResult result =
      way == Way::ToTrash
          ? folder->moveFileToTrash(target->name, target->file, trashPlaces_, afterChecking_)
          : folder->removeFile(target->name, target->file, afterChecking_);
  return {outcomeOf(result.outcome), std::move(result.errorText)};
}

RunFolder::Removal RunFolder::remove(std::string_view path,
                                     const std::vector<std::string_view>& unchanged, Way way) {
  // Runs before the lock is taken, so the callback may itself call leftFile without deadlocking.
  if (beforeRemoving_) beforeRemoving_(path);
  MutexLock lock(deletionMutex_);
  Removal removal = removeListed(path, unchanged, way);
  // A file already gone is not noted, as nothing was left behind.
  if (removal.outcome != QM_DELETE_DONE && removal.outcome != QM_DELETE_GONE) {
    const auto below8 = fileSystemName(path);
    std::string full = rootPath_;
    if (!full.ends_with('/')) full += '/';
    full += below8 ? *below8 : std::string(path);
    left_.push_back({std::move(full), removal});
  }
  removalsAsked_.fetch_add(1, std::memory_order_relaxed);
  return removal;
}

std::optional<RunFolder::LeftFile> RunFolder::leftFile(std::size_t index) {
  MutexLock lock(deletionMutex_);
  if (index >= left_.size()) return std::nullopt;
  // Returns a copy, because a later deletion may grow left_ and move its elements once the lock is
  // released.
  return left_[index];
}

std::shared_ptr<RunFolder> heldRun() {
  MutexLock lock(heldMutex);
  return held;
}

std::shared_ptr<RunFolder> heldRun(uint64_t& holding) {
  MutexLock lock(heldMutex);
  // Read under the same lock as `held`, so the number and the run belong together.
  holding = holdings.load(std::memory_order_relaxed);
  return held;
}

uint64_t heldRunHolding() { return holdings.load(std::memory_order_acquire); }

void holdRun(std::shared_ptr<RunFolder> run) {
  // Declared outside the locked block so that the old run, if this was its last owner, is
  // destroyed after heldMutex is released. Its destructor ends the reader threads, and other
  // callers need not wait for that.
  std::shared_ptr<RunFolder> previous;
  {
    MutexLock lock(heldMutex);
    previous = std::exchange(held, std::move(run));
    holdings.fetch_add(1, std::memory_order_release);
  }
}

std::string holdRunFolder(std::string_view path, RunFolder::Options options) {
  auto run = RunFolder::hold(path, std::move(options));
  if (!run) return run.error().message;
  holdRun(std::move(run).value());
  return {};
}

uint64_t heldRunLeftOut(uint64_t what) {
  const auto run = heldRun();
  if (!run) return 0;
  // Blocks until the whole tree is read, even for an unknown kind. The local shared_ptr keeps the
  // run alive if holdRun replaces it meanwhile.
  const LeftOutCounts counts = run->leftOut();
  switch (what) {
    case QM_LEFT_OUT_NAMELESS_FILES: return counts.namelessFiles;
    case QM_LEFT_OUT_NAMELESS_FOLDERS: return counts.namelessFolders;
    case QM_LEFT_OUT_UNREADABLE_FOLDERS: return counts.unreadableFolders;
    case QM_LEFT_OUT_OTHER_FILE_SYSTEM_FOLDERS: return counts.otherFileSystemFolders;
    default: return 0;
  }
}

RunFolder::Removal removeFromHeldRun(std::string_view path,
                                     const std::vector<std::string_view>& unchanged, uint64_t way) {
  if (way != QM_DELETE_WAY_FOR_GOOD && way != QM_DELETE_WAY_TO_TRASH) {
    return {QM_DELETE_NOT_LISTED, {}};
  }
  const auto run = heldRun();
  const auto below = run ? run->below(path) : std::nullopt;
  if (!below) return {QM_DELETE_NOT_LISTED, {}};
  std::vector<std::string_view> kept;
  kept.reserve(unchanged.size());
  for (const std::string_view other : unchanged) {
    const auto keptBelow = run->below(other);
    // A kept file outside the run has no listing to be checked against, so the whole deletion is
    // refused.
    if (!keptBelow) return {QM_DELETE_KEPT_CHANGED, {}};
    kept.push_back(*keptBelow);
  }
  return run->remove(
      *below, kept,
      way == QM_DELETE_WAY_TO_TRASH ? RunFolder::Way::ToTrash : RunFolder::Way::Delete);
}

}  // namespace qm::kernel
