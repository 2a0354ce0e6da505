#include "app/window/deletion.h"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/bound_cells.h"
#include "app/routines.h"
#include "app/text/file_size.h"
#include "app/units.h"
#include "app/worker/classification.h"
#include "app/worker/drop.h"
#include "app/worker/globals.h"
#include "app/worker/run_state.h"

namespace qm::app {

namespace {

// Files left, named in the completion message.
constexpr int kNamedFailures = 3;

// How often a running deletion shows how far it is in the caption.
constexpr std::chrono::milliseconds kCaptionInterval{100};
// How often a running deletion lets the window repaint.
constexpr std::chrono::milliseconds kPaintInterval{50};

std::string_view separator() { return constText(Cell::ConstSeparator); }

// "此操作不可逆，确认删除？" (or, to the trash, "确认将这些文件移到回收站？") and
// below it how many files, their size and where.
Text confirmationMessage(int32_t files, const std::string& root, bool toTrash) {
  const Text count = integerText(files);
  // The classification leaves the delete list's kilobytes in sizeTotal.
  const Text size = sizeReadOutLine(constText(Cell::ConstEmpty), sizeTotal());
  return joinTexts({constText(toTrash ? Cell::ConstConfirmTrash : Cell::ConstConfirmDelete),
                    constText(Cell::ConstConfirmCountPrefix), count.view(),
                    constText(Cell::ConstConfirmCountMiddle), size.view(),
                    constText(Cell::ConstConfirmFolder), root});
}

// A deletion's progress: "正在删除 1234 / 750000" in the window's caption at
// most every kCaptionInterval, and the window repainted (it takes no input
// until the deletion ends) every kPaintInterval, so that no repaint waits
// longer than that; the caption as it was once the deletion is over.
class DeletionProgress {
 public:
  explicit DeletionProgress(int32_t files) : files_(integerText(files)), caption_(windowCaption()) {
    showCaption();
    paint(std::chrono::steady_clock::now());
  }
  ~DeletionProgress() {
    setWindowCaption(caption_.data());
    runtimeService(QM_SERVICE_PAINT_PENDING, {});
  }
  DeletionProgress(const DeletionProgress&) = delete;
  DeletionProgress& operator=(const DeletionProgress&) = delete;

  // `done` files of the deletion are behind it.
  void advanced(int32_t done) {
    done_ = done;
    keepDrawn();
  }
  // Between two files, or while the deletion prepares.
  void keepDrawn() {
    const auto now = std::chrono::steady_clock::now();
    if (now - painted_ < kPaintInterval) return;
    if (now - captioned_ >= kCaptionInterval) showCaption();
    paint(now);
  }

 private:
  void showCaption() {
    const Text count = integerText(done_);
    const Text caption = joinTexts({constText(Cell::ConstDeletingPrefix), count.view(),
                                    constText(Cell::ConstDeletingMiddle), files_.view()});
    setWindowCaption(caption.data());
    captioned_ = std::chrono::steady_clock::now();
  }
  void paint(std::chrono::steady_clock::time_point now) {
    runtimeService(QM_SERVICE_PAINT_PENDING, {});
    painted_ = now;
  }

  const Text files_;
  const Text caption_;
  int32_t done_ = 0;
  std::chrono::steady_clock::time_point captioned_;
  std::chrono::steady_clock::time_point painted_;
};

// The kept versions of each file: their paths by folder and group key.
using KeptVersions = std::unordered_map<std::string, std::vector<std::string>>;

std::string groupPlace(std::string_view folder, std::string_view groupKey) {
  std::string place(folder);
  place += '\0';
  place += groupKey;
  return place;
}

KeptVersions keptVersions(DeletionProgress& progress) {
  KeptVersions kept;
  const int32_t count = listCount(Cell::IdListKeep);
  for (int32_t index = 0; index < count - 1; ++index) {
    progress.keepDrawn();
    const Text name = listItemText(Cell::IdListKeep, index);
    const auto versioned = versionedNameOf(name.data());
    if (!versioned) continue;
    const Text folder = listItemData(Cell::IdListKeep, index);
    kept[groupPlace(folder.view(), versioned->groupKey)].push_back(std::string(folder.view()) +
                                                                   std::string(name.view()));
  }
  return kept;
}

// Deletes the file at `path` (or moves it to the trash) while it and the
// files at `kept` are as listed; the outcome, and the system's words in
// `cause` when it refused.
int32_t deleteListed(const std::string& path, const std::vector<std::string>& kept, bool toTrash,
                     Text& cause) {
  std::vector<uintptr_t> keptTexts;
  keptTexts.reserve(kept.size());
  for (const std::string& other : kept)
    keptTexts.push_back(reinterpret_cast<uintptr_t>(other.c_str()));
  char* causeText = nullptr;
  const auto outcome = integerResult(runtimeService(
      QM_SERVICE_DELETE_LISTED,
      {reinterpret_cast<uintptr_t>(path.c_str()), keptTexts.size(),
       reinterpret_cast<uintptr_t>(keptTexts.data()), reinterpret_cast<uintptr_t>(&causeText),
       toTrash ? uintptr_t{QM_DELETE_WAY_TO_TRASH} : uintptr_t{QM_DELETE_WAY_FOR_GOOD}}));
  cause = Text::adopt(causeText);
  return outcome;
}

// Why a file was left, as the completion message says it.
std::string_view causeText(int32_t outcome, const Text& systemWords) {
  switch (outcome) {
    case QM_DELETE_FAILED: return systemWords.view();
    case QM_DELETE_CHANGED: return constText(Cell::ConstCauseChanged);
    case QM_DELETE_KEPT_CHANGED: return constText(Cell::ConstCauseKeptChanged);
    case QM_DELETE_FOLDER_MOVED: return constText(Cell::ConstCauseFolderMoved);
    default: return constText(Cell::ConstCauseNotListed);
  }
}

// "处理完毕！", or with files left: how many, and the first few of them with why.
Text completionMessage(int failures, const std::string& failedNames) {
  if (failures == 0) return Text::copyOf(constText(Cell::ConstDone));
  const Text count = integerText(failures);
  // With 4 failures the count reads 4, three names follow and the ending for more names closes the
  // text; with 3 that ending is empty.
  return joinTexts({constText(Cell::ConstDone), constText(Cell::ConstLeftPrefix), count.view(),
                    constText(Cell::ConstLeftSuffix), failedNames,
                    failures > kNamedFailures ? constText(Cell::ConstMoreNames) : ""});
}

}  // namespace

std::string pathBelowRoot(std::string_view root, std::string_view folder, std::string_view name) {
  if (root.empty() || name.empty()) return {};
  std::string prefix(root);
  // With the separator at its end, the prefix "/w/History/" does not match the sibling
  // "/w/HistoryX/".
  if (!prefix.ends_with(separator())) prefix += separator();
  if (!folder.starts_with(prefix) || !folder.ends_with(separator())) return {};
  std::string below(folder.substr(prefix.size()));
  below += name;
  return below;
}

void deleteListedFiles() {
  if (listCount(Cell::IdListKeep) == 0) {
    alertSignal();
    messageBox(constText(Cell::ConstDropFolderFirst), QM_BUTTONS_OK,
               constText(Cell::ConstNoticeTitle));
    return;
  }
  const std::string root = runState().listsRoot();
  const int32_t count = listCount(Cell::IdListDelete);
  alertSignal();
  const bool toTrash = deletingToTrash();
  const Text question = confirmationMessage(count > 0 ? count - 1 : 0, root, toTrash);
  if (messageBox(question.data(), QM_BUTTONS_OK_CANCEL, constText(Cell::ConstNoticeTitle)) !=
      QM_ANSWER_OK) {
    return;
  }

  // The confirmation box is gone from the window before the first file is.
  std::optional<DeletionProgress> progress(std::in_place, count > 0 ? count - 1 : 0);
  const KeptVersions kept = keptVersions(*progress);
  int failures = 0;
  std::string failedNames;
  for (int32_t index = 0; index < count - 1; ++index) {
    progress->advanced(index);
    const Text name = listItemText(Cell::IdListDelete, index);
    const Text folder = listItemData(Cell::IdListDelete, index);
    // An older version is deleted only beside its file's kept versions.
    const auto versioned = versionedNameOf(name.data());
    const auto group =
        versioned ? kept.find(groupPlace(folder.view(), versioned->groupKey)) : kept.end();
    Text cause;
    const int32_t outcome =
        group == kept.end() ? QM_DELETE_KEPT_CHANGED
                            : deleteListed(std::string(folder.view()) + std::string(name.view()),
                                           group->second, toTrash, cause);
    if (outcome == QM_DELETE_DONE || outcome == QM_DELETE_GONE) continue;
    ++failures;
    if (failures > kNamedFailures) continue;
    if (failures > 1) failedNames += constText(Cell::ConstNameJoiner);
    const std::string below = pathBelowRoot(root, folder.view(), name.view());
    failedNames += below.empty() ? std::string(folder.view()) + std::string(name.view()) : below;
    failedNames += constText(Cell::ConstCauseOpen);
    failedNames += causeText(outcome, cause);
    failedNames += constText(Cell::ConstCauseClose);
  }
  progress.reset();
  const Text message = completionMessage(failures, failedNames);
  messageBox(message.data(), QM_BUTTONS_OK, constText(Cell::ConstNoticeTitle));
  clearList(Cell::IdListSource);
  clearList(Cell::IdListDelete);
  clearList(Cell::IdListKeep);
}

}  // namespace qm::app

extern "C" void qm_app_deletion(uint32_t, const qm_cell*) {
  using namespace qm::app;
  // The early returns of deleteListedFiles also come back here, so a deletion that has begun is
  // finished on each of its paths.
  if (!runState().beginDeletion()) return;
  deleteListedFiles();
  if (auto next = runState().finishDeletion()) startScan(*next);
}
