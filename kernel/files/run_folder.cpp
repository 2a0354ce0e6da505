#include "kernel/files/run_folder.h"

#include <utility>

#include "platform/code_page.h"
#include "platform/processors.h"

namespace qm::kernel {
namespace {

platform::DeleteResult refused(std::string why) {
  return {platform::DeleteOutcome::Failed, std::move(why)};
}

// A path below the root split into its folder's key and the last name.
std::pair<std::string_view, std::string_view> folderAndName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<std::string> fileSystemName(std::string_view name) {
  auto converted = platform::gb18030ToUtf8(name);
  if (!converted) return std::nullopt;
  return std::move(converted).value();
}

Mutex heldMutex;
std::shared_ptr<RunFolder> held GUARDED_BY(heldMutex);

}  // namespace

RunFolder::Options RunFolder::defaultOptions() {
  const unsigned processors = platform::usableProcessors();
  Options options;
  options.readers = processors > 1 ? processors : 0;
  return options;
}

std::shared_ptr<RunFolder> RunFolder::hold(std::string_view path, Options options) {
  auto utf8 = platform::gb18030ToUtf8(path);
  if (!utf8) return nullptr;
  using Outcome = platform::FolderHandle::OpenOutcome;
  Outcome outcome = Outcome::Opened;
  auto root = platform::FolderHandle::open(*utf8, outcome);
  if (!root && outcome != Outcome::Unreadable) return nullptr;
  return std::shared_ptr<RunFolder>(
      new RunFolder(std::string(path), std::move(*utf8), std::move(root), std::move(options)));
}

RunFolder::RunFolder(std::string rootText, std::string rootPath,
                     std::optional<platform::FolderHandle> root, Options options)
    : rootText_(std::move(rootText)),
      rootPath_(std::move(rootPath)),
      root_(std::move(root)),
      beforeRemoving_(std::move(options.beforeRemoving)),
      tree_(std::make_unique<TreeReader>(root_ ? &*root_ : nullptr, options.readers,
                                         std::move(options.beforeOpening))) {}

// The reader's threads end before the root they read from is closed.
RunFolder::~RunFolder() { tree_.reset(); }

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

std::optional<int64_t> RunFolder::listedFileSize(std::string_view path) {
  const auto [key, name] = folderAndName(path);
  MutexLock lock(lastFolderMutex_);
  if (lastFolder_ == nullptr || lastFolderKey_ != key) {
    lastFolder_ = tree_->listing(key);
    lastFolderKey_ = key;
    lastFile_ = 0;
  }
  if (lastFolder_ == nullptr) return std::nullopt;
  const FileRecord* file = lastFolder_->file(name, lastFile_);
  if (file == nullptr) return std::nullopt;
  return file->size;
}

platform::DeleteResult RunFolder::remove(std::string_view path) {
  if (beforeRemoving_) beforeRemoving_(path);
  MutexLock lock(deletionMutex_);
  if (!root_) return refused("the dropped folder could not be opened");
  if (!rootInPlace_) rootInPlace_ = root_->isAt(rootPath_);
  if (!*rootInPlace_) return refused("the dropped folder is no longer where it was dropped");

  const auto [key, name] = folderAndName(path);
  const FolderListing* folder = tree_->listing(key);
  const FileRecord* file = folder != nullptr ? folder->file(name) : nullptr;
  std::vector<FolderStep> steps;
  if (file == nullptr || !tree_->stepsTo(key, steps)) return refused("it was not listed");
  const auto name8 = fileSystemName(name);
  if (!name8) return refused("it was not listed");

  // Folders already open on the way stay open; the rest are opened now.
  std::size_t common = 0;
  while (common < openSteps_.size() && common < steps.size() &&
         openSteps_[common].step.name == steps[common].name &&
         openSteps_[common].step.identity == steps[common].identity) {
    ++common;
  }
  openSteps_.erase(openSteps_.begin() + static_cast<std::ptrdiff_t>(common), openSteps_.end());
  using Outcome = platform::FolderHandle::OpenOutcome;
  for (std::size_t i = common; i < steps.size(); ++i) {
    const platform::FolderHandle& parent = openSteps_.empty() ? *root_ : openSteps_.back().folder;
    Outcome outcome = Outcome::Opened;
    auto opened = parent.openSubFolder(steps[i].name, steps[i].identity, false, outcome);
    if (!opened) {
      if (outcome == Outcome::Missing) return {platform::DeleteOutcome::Gone, {}};
      return refused("the folder \"" + steps[i].name + "\" is no longer the one listed");
    }
    openSteps_.push_back({steps[i], std::move(*opened)});
  }
  const platform::FolderHandle& parent = openSteps_.empty() ? *root_ : openSteps_.back().folder;
  return parent.removeFile(*name8, folder->identity(*file));
}

std::shared_ptr<RunFolder> heldRun() {
  MutexLock lock(heldMutex);
  return held;
}

void holdRun(std::shared_ptr<RunFolder> run) {
  std::shared_ptr<RunFolder> previous;
  {
    MutexLock lock(heldMutex);
    previous = std::exchange(held, std::move(run));
  }
}

}  // namespace qm::kernel
