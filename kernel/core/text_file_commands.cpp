#include "kernel/core/text_file_commands.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "base/mutex.h"
#include "kernel/core/code_page.h"
#include "kernel/core/heap.h"
#include "kernel/files/run_folder.h"
#include "kernel/core/runtime.h"
#include "kernel/core/text_commands.h"
#include "platform/code_page.h"
#include "platform/directory_search.h"
#include "platform/file_ops.h"
#include "platform/platform_functions.h"
#include "platform/wildcard.h"

namespace qm::kernel {
namespace {

uint64_t newText(std::string_view bytes) { return addressResult(heapText(bytes)); }

// The case flags: find text and find sub-text take "ignore letter case",
// replace text takes "letter case counts".
LetterCase ignoringWhenSet(const Arguments& args, uint32_t cell) {
  return args.integer(cell) != 0 ? LetterCase::IgnoreAscii : LetterCase::Exact;
}
LetterCase exactWhenSet(const Arguments& args, uint32_t cell) {
  return args.integer(cell) != 0 ? LetterCase::Exact : LetterCase::IgnoreAscii;
}

// A path from the program, for the file system. A text without a UTF-8 form
// names no file there.
std::optional<std::string> fileSystemPath(std::string_view text) {
  auto utf8 = platform::gb18030ToUtf8(text);
  if (!utf8) return std::nullopt;
  return std::move(*utf8);
}

// The file a held search of this thread returned last, by the path the
// program names it with right after (the search's folder text, its "/" and
// the name), and its listed size: the program's scan measures each file as
// soon as its search returns it.
struct ReturnedFile {
  uint64_t holding = 0;    // heldRunHolding() when the search began
  uint64_t search = 0;     // the search's number; 0: none
  std::string folderText;  // the search's
  char name[512];          // a listed name is at most 510 bytes
  std::size_t nameLength = 0;
  int64_t size = 0;

  bool names(std::string_view path) const {
    return search != 0 && path.size() == folderText.size() + nameLength &&
           std::memcmp(path.data() + folderText.size(), name, nameLength) == 0 &&
           path.starts_with(folderText);
  }
};
std::atomic<uint64_t> heldSearches{0};

// The folder of the held run in which this thread asked for a file's size
// last, known by the text the paths of its files begin with (up to and with
// the "/" before the name): the program asks for the sizes of one folder's
// files after another, in folder order.
struct AskedFolder {
  uint64_t holding = 0;          // heldRunHolding() when the folder was found
  std::weak_ptr<RunFolder> run;  // keeps the listing alive while it is read
  std::string pathPrefix;
  const FolderListing* listing = nullptr;  // null: none
  std::size_t hint = 0;                    // where to look first: after the last file found

  // The part of `path` that names a file in this folder, when it does.
  std::optional<std::string_view> nameIn(std::string_view path) const {
    if (listing == nullptr || path.size() <= pathPrefix.size() || !path.starts_with(pathPrefix))
      return std::nullopt;
    const std::string_view name = path.substr(pathPrefix.size());
    if (name.find('/') != std::string_view::npos) return std::nullopt;
    return name;
  }
};

// What each thread's searches and size queries remember. A thread reaches
// its own through a plain pointer: in a loaded module every reach of a
// thread-local variable with a destructor costs calls into the loader (and
// the size query reaches it on every call), and on Windows the destructors
// of such variables on the kernel's own threads do not run in a dependable
// order with the storage they live in. Each thread's stays for the life of
// the process, in the list of all of them: a few hundred bytes a thread.
struct ThreadFiles {
  ReturnedFile returned;
  AskedFolder asked;
};
thread_local ThreadFiles* threadFiles = nullptr;

class ThreadFilesList {
 public:
  ThreadFiles* add() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    all_.push_back(std::make_unique<ThreadFiles>());
    return all_.back().get();
  }

 private:
  Mutex mutex_;
  std::vector<std::unique_ptr<ThreadFiles>> all_ GUARDED_BY(mutex_);
};

[[gnu::noinline]] ThreadFiles& newThreadFiles() {
  // Never destroyed: a thread may still be ending when the process does.
  static ThreadFilesList* const list = new ThreadFilesList;
  threadFiles = list->add();
  return *threadFiles;
}

ThreadFiles& thisThreadsFiles() {
  ThreadFiles* files = threadFiles;
  return files != nullptr ? *files : newThreadFiles();
}

// A search of a folder of the held run, served from what the tree reader
// read: "." and ".." first for sub-folders, as the file system search gives
// them, then the names in folder order.
class HeldSearch {
 public:
  // `folderText`: the pattern's text up to and with its last "/"; empty
  // when a path of it would not name the folder searched (as "a//n" does not).
  HeldSearch(std::shared_ptr<RunFolder> run, uint64_t holding, const FolderListing* listing,
             platform::EntryKind kind, std::optional<platform::WildcardPattern> pattern,
             std::string_view folderText)
      : run_(std::move(run)),
        holding_(holding),
        listing_(listing),
        kind_(kind),
        pattern_(std::move(pattern)),
        folderText_(folderText) {}

  // A view into the listing, which the run keeps.
  std::optional<std::string_view> next() {
    if (kind_ == platform::EntryKind::Directories) {
      while (dots_ < 2) {
        const std::string_view dot = dots_++ == 0 ? "." : "..";
        if (matches(dot)) return dot;
      }
    }
    const std::size_t count = listing_ == nullptr                   ? 0
                              : kind_ == platform::EntryKind::Files ? listing_->files.size()
                                                                    : listing_->subFolders.size();
    while (next_ < count) {
      const std::string_view name =
          kind_ == platform::EntryKind::Files
              ? listing_->name(listing_->files[next_].nameOffset, listing_->files[next_].nameLength)
              : listing_->name(listing_->subFolders[next_].nameOffset,
                               listing_->subFolders[next_].nameLength);
      ++next_;
      if (!matches(name)) continue;
      if (kind_ == platform::EntryKind::Files) noteReturned(name, listing_->files[next_ - 1].size);
      return name;
    }
    return std::nullopt;
  }

 private:
  void noteReturned(std::string_view name, int64_t size) {
    ReturnedFile& file = thisThreadsFiles().returned;
    if (folderText_.empty() || name.size() > sizeof file.name) {
      file.search = 0;
      return;
    }
    if (file.search != number_) {
      file.search = number_;
      file.holding = holding_;
      file.folderText = folderText_;
    }
    std::memcpy(file.name, name.data(), name.size());
    file.nameLength = name.size();
    file.size = size;
  }

  bool matches(std::string_view name) const {
    if (!pattern_) return true;
    auto utf8 = platform::gb18030ToUtf8(name);
    return utf8 && pattern_->matches(*utf8);
  }

  std::shared_ptr<RunFolder> run_;  // keeps the listing alive
  uint64_t holding_;
  const FolderListing* listing_;
  platform::EntryKind kind_;
  std::optional<platform::WildcardPattern> pattern_;  // none: every name
  std::string folderText_;
  uint64_t number_ = ++heldSearches;
  std::size_t next_ = 0;
  int dots_ = 0;
};

using Search = std::variant<platform::DirectorySearch, HeldSearch>;

// Open directory searches by handle. A handle is a number of the kernel's own,
// never an address, so a stale handle from the program is recognised. The
// program goes on with one search for many names: the search found last is
// kept at hand.
class Searches {
 public:
  uintptr_t open(Search search) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    uintptr_t handle = nextHandle_++;
    last_ = &searches_.emplace(handle, std::move(search)).first->second;
    lastHandle_ = handle;
    return handle;
  }
  // The next name as a new text; the empty text at the end.
  char* nextText(uintptr_t handle) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    Search* found = find(handle);
    if (found == nullptr) return heapText("");
    return std::visit(
        [](auto& search) {
          const auto name = search.next();
          return heapText(name ? std::string_view(*name) : std::string_view());
        },
        *found);
  }
  void close(uintptr_t handle) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (handle == lastHandle_) {
      last_ = nullptr;
      lastHandle_ = 0;
    }
    searches_.erase(handle);
  }

 private:
  Search* find(uintptr_t handle) REQUIRES(mutex_) {
    if (handle != lastHandle_ || last_ == nullptr) {
      const auto found = searches_.find(handle);
      if (found == searches_.end()) return nullptr;
      last_ = &found->second;
      lastHandle_ = handle;
    }
    return last_;
  }

  Mutex mutex_;
  uintptr_t nextHandle_ GUARDED_BY(mutex_) = 1;
  std::map<uintptr_t, Search> searches_ GUARDED_BY(mutex_);
  // The search found last (a map's entries stay where they are) and its handle.
  Search* last_ GUARDED_BY(mutex_) = nullptr;
  uintptr_t lastHandle_ GUARDED_BY(mutex_) = 0;
};

Searches& searches() {
  static Searches open;
  return open;
}

// A search of the pattern path: served from the held run when its folder
// lies in the run's tree, else from the file system.
Search startSearch(std::string_view patternPath, platform::EntryKind kind) {
  const std::size_t slash = patternPath.rfind('/');
  uint64_t holding = 0;
  if (auto run = heldRun(holding); run && slash != std::string_view::npos) {
    const std::string_view folder = patternPath.substr(0, std::max<std::size_t>(slash, 1));
    const std::string_view pattern = patternPath.substr(slash + 1);
    if (auto key = run->below(folder)) {
      std::optional<platform::WildcardPattern> matcher;
      if (pattern != "*.*" && pattern != "*") {
        auto utf8 = platform::gb18030ToUtf8(pattern);
        if (!utf8) return HeldSearch(run, holding, nullptr, kind, std::nullopt, {});
        matcher.emplace(*utf8);
      }
      const FolderListing* listing = run->listing(*key);
      const bool pathsNameIt = slash == 0 || patternPath[slash - 1] != '/';
      return HeldSearch(std::move(run), holding, listing, kind, std::move(matcher),
                        pathsNameIt ? patternPath.substr(0, slash + 1) : std::string_view());
    }
  }
  return platform::DirectorySearch::start(patternPath, kind);
}

// The file at `path` as the held run listed it: its size, -1 when the run
// listed no such file (below the held folder nothing is looked up by path),
// nothing for a path outside the run.
std::optional<int64_t> heldFileSize(std::string_view path) {
  const uint64_t holding = heldRunHolding();
  // A name the search listed is the file the run listed under it.
  ThreadFiles& files = thisThreadsFiles();
  const ReturnedFile& returned = files.returned;
  if (returned.names(path) && returned.holding == holding) return returned.size;
  AskedFolder& asked = files.asked;
  if (asked.holding == holding) {
    if (const auto name = asked.nameIn(path)) {
      if (const auto run = asked.run.lock()) {
        const FileRecord* file = asked.listing->file(*name, asked.hint);
        if (file == nullptr) return -1;
        // The next file asked for is most often the next in the folder.
        ++asked.hint;
        return file->size;
      }
    }
  }
  uint64_t heldNow = 0;
  auto run = heldRun(heldNow);
  if (!run) return std::nullopt;
  auto below = run->below(path);
  if (!below) return std::nullopt;
  const RunFolder::Place place = run->placeOf(*below);
  if (place.folder == nullptr) return -1;
  // The path ends with the name (below() takes off a trailing "/" only):
  // every path of the same beginning and another name names a file of this
  // folder.
  if (!place.name.empty() && path.ends_with(place.name)) {
    asked.holding = heldNow;
    asked.run = run;
    asked.pathPrefix.assign(path.substr(0, path.size() - place.name.size()));
    asked.listing = place.folder;
    asked.hint = 0;
  }
  std::size_t hint = 0;
  const FileRecord* file = place.folder->file(place.name, hint);
  if (file == nullptr) return -1;
  if (asked.listing == place.folder) asked.hint = hint + 1;
  return file->size;
}

// Items: the file's path text, the count n and address of the n path texts
// of the files that must stay unchanged, the address of the cause variable,
// and optionally the way (QM_DELETE_WAY_*).
uint64_t deleteListed(uint32_t count, const uintptr_t* items) {
  if (count < 4 || items[0] == 0 || items[3] == 0)
    return static_cast<uint64_t>(QM_DELETE_NOT_LISTED);
  auto* cause = reinterpret_cast<char**>(items[3]);
  *cause = nullptr;
  std::vector<std::string_view> unchanged;
  const auto* texts = reinterpret_cast<const uintptr_t*>(items[2]);
  for (uintptr_t i = 0; texts != nullptr && i < items[1]; ++i) {
    unchanged.push_back(texts[i] != 0 ? reinterpret_cast<const char*>(texts[i]) : "");
  }
  const uint64_t way = count >= 5 ? items[4] : uint64_t{QM_DELETE_WAY_FOR_GOOD};
  const RunFolder::Removal removal =
      removeFromHeldRun(reinterpret_cast<const char*>(items[0]), unchanged, way);
  if (removal.outcome == QM_DELETE_FAILED) *cause = heapText(textFromUtf8(removal.cause));
  return static_cast<uint64_t>(removal.outcome);
}

// Items: the pattern text (0 to go on with the search in the handle
// variable), the attribute mask, the flag, the handle variable's address.
uint64_t directorySearch(uint32_t count, const uintptr_t* items) {
  if (count < 4 || items[3] == 0) return newText("");
  auto* handle = reinterpret_cast<uintptr_t*>(items[3]);
  if (items[0] != 0) {
    if (*handle != 0) searches().close(*handle);
    *handle = 0;
    auto kind =
        platform::entryKindFor(static_cast<uint32_t>(items[1]), static_cast<uint32_t>(items[2]));
    if (!kind) return newText("");
    *handle = searches().open(startSearch(reinterpret_cast<const char*>(items[0]), *kind));
  }
  return addressResult(searches().nextText(*handle));
}

}  // namespace

uint64_t integerQuotientCommand(const Arguments& args) {
  return realResult(integerQuotient(args.real(0), args.real(1)));
}
uint64_t remainderCommand(const Arguments& args) {
  return realResult(integerRemainder(args.real(0), args.real(1)));
}
uint64_t magnitudeCommand(const Arguments& args) { return realResult(magnitude(args.real(0))); }
uint64_t textLengthCommand(const Arguments& args) {
  return integerResult(textLength(args.text(0)));
}
uint64_t leftTextCommand(const Arguments& args) {
  return newText(leftText(args.text(0), args.integer(1)));
}
uint64_t rightTextCommand(const Arguments& args) {
  return newText(rightText(args.text(0), args.integer(1)));
}
uint64_t middleTextCommand(const Arguments& args) {
  return newText(middleText(args.text(0), args.integer(1), args.integer(2)));
}
uint64_t findTextCommand(const Arguments& args) {
  return integerResult(
      findText(args.text(0), args.text(1), args.integer(2), ignoringWhenSet(args, 3)));
}
uint64_t findSubTextCommand(const Arguments& args) {
  return integerResult(findSubText(args.text(0), args.text(1), ignoringWhenSet(args, 3)));
}
uint64_t integerToTextCommand(const Arguments& args) {
  return newText(integerToText(args.integer(0)));
}
uint64_t replaceTextCommand(const Arguments& args) {
  return newText(replaceText(args.text(0), args.text(1), args.text(2), exactWhenSet(args, 5)));
}
uint64_t textToIntegerCommand(const Arguments& args) {
  return integerResult(textToInteger(args.text(0)));
}
uint64_t deleteFileCommand(const Arguments& args) {
  // Below the held folder only a listed file is deleted, as listed.
  if (auto run = heldRun()) {
    if (auto below = run->below(args.text(0))) {
      return integerResult(run->remove(*below, {}).outcome == QM_DELETE_DONE ? 1 : 0);
    }
  }
  auto path = fileSystemPath(args.text(0));
  bool done = path && platform::deleteFile(*path).outcome == platform::DeleteOutcome::Done;
  return integerResult(done ? 1 : 0);
}
uint64_t fileExistsCommand(const Arguments& args) {
  if (auto size = heldFileSize(args.text(0))) return integerResult(*size >= 0 ? 1 : 0);
  auto path = fileSystemPath(args.text(0));
  return integerResult(path && platform::fileExists(*path) ? 1 : 0);
}
int64_t fileSizeAt(std::string_view path) {
  if (auto size = heldFileSize(path)) return *size;
  auto systemPath = fileSystemPath(path);
  return systemPath ? platform::fileSize(*systemPath) : int64_t{-1};
}

uint64_t fileSizeCommand(const Arguments& args) {
  return static_cast<uint64_t>(fileSizeAt(args.text(0)));
}

std::optional<uint64_t> searchService(uint32_t service, uint32_t count, const uintptr_t* items) {
  switch (service) {
    case QM_SERVICE_DIR_SEARCH: return directorySearch(count, items);
    case QM_SERVICE_DIR_CLOSE:
      if (count >= 1) searches().close(items[0]);
      return 0;
    case QM_SERVICE_TAKE_SKIPPED_NAMES: return platform::takeSkippedNameCount();
    case QM_SERVICE_HOLD_RUN_FOLDER: {
      const char* path = count >= 1 && items[0] != 0 ? reinterpret_cast<const char*>(items[0]) : "";
      return newText(textFromUtf8(holdRunFolder(path, RunFolder::defaultOptions())));
    }
    case QM_SERVICE_DELETE_LISTED: return deleteListed(count, items);
    case QM_SERVICE_LEFT_OUT: return count >= 1 ? heldRunLeftOut(items[0]) : 0;
    default: return std::nullopt;
  }
}
uint64_t Runtime::dllCommand(uint32_t number, uint32_t wordCount, const uintptr_t* words,
                             uint32_t routine, uint32_t position) {
  if (number >= program_.dllCommands.size())
    fail("The program calls DLL command " + std::to_string(number) + ", which its table lacks.");
  const DllCommand& named = program_.dllCommands[number];
  const std::optional<platform::PlatformFunction>& function = dllFunctions_[number];
  if (!function)
    fail("The program calls " + named.function + " of " + named.library +
         ", which this system does not provide.");
  // A call that passes another number of words than the function takes would
  // leave the caller's stack out of place: the run ends as the stack check
  // would end it, naming the caller's place.
  if (wordCount != function->wordCount) runtimeError(QM_ERROR_STACK, routine, position);
  return function->call(words);
}

}  // namespace qm::kernel
