#include "app/worker/worker.h"

#include <string>

#include "app/bound_cells.h"
#include "app/units.h"
#include "app/worker/classification.h"
#include "app/worker/folder_scan.h"
#include "app/worker/globals.h"
#include "app/worker/run_state.h"
#include "app/worker/scan_progress.h"

namespace qm::app {

namespace {

constexpr int32_t kNameTestLength = 7;

int64_t leftOut(uintptr_t what) {
  return static_cast<int64_t>(runtimeService(QM_SERVICE_LEFT_OUT, {what}));
}

// "3 个文件、1 个文件夹", leaving out a count of 0.
std::string countsText(int64_t files, int64_t folders) {
  std::string text;
  if (files > 0)
    text += std::string(integerText(files).view()) + constText(Cell::ConstLeftOutFiles);
  if (files > 0 && folders > 0) text += constText(Cell::ConstNameJoiner);
  if (folders > 0) {
    text += std::string(integerText(folders).view()) + constText(Cell::ConstLeftOutFolders);
  }
  return text;
}

// One warning after the scan: how many files and folders it left out, and why.
void warnOfLeftOut() {
  const int64_t namelessFiles = leftOut(QM_LEFT_OUT_NAMELESS_FILES);
  const int64_t namelessFolders = leftOut(QM_LEFT_OUT_NAMELESS_FOLDERS);
  const int64_t unreadableFolders = leftOut(QM_LEFT_OUT_UNREADABLE_FOLDERS);
  const int64_t otherFileSystemFolders = leftOut(QM_LEFT_OUT_OTHER_FILE_SYSTEM_FOLDERS);
  if (namelessFiles + namelessFolders + unreadableFolders + otherFileSystemFolders == 0) return;
  std::string reasons;
  const auto addReason = [&reasons](Cell reason, const std::string& counts) {
    if (!reasons.empty()) reasons += constText(Cell::ConstReasonJoiner);
    reasons += constText(reason) + counts;
  };
  if (namelessFiles + namelessFolders > 0) {
    addReason(Cell::ConstReasonNameless, countsText(namelessFiles, namelessFolders));
  }
  if (unreadableFolders > 0)
    addReason(Cell::ConstReasonUnreadable, countsText(0, unreadableFolders));
  if (otherFileSystemFolders > 0) {
    addReason(Cell::ConstReasonOtherFileSystem, countsText(0, otherFileSystemFolders));
  }
  const std::string counts =
      countsText(namelessFiles, namelessFolders + unreadableFolders + otherFileSystemFolders);
  const Text message =
      joinTexts({constText(Cell::ConstSkippedPrefix), counts, constText(Cell::ConstLeftOutMiddle),
                 reasons, constText(Cell::ConstLeftOutEnd)});
  alertSignal();
  messageBox(message.data(), QM_BUTTONS_OK, constText(Cell::ConstWarningTitle));
}

// Nothing is scanned and the lists stay as they are.
void refuseDrop(const char* message) {
  alertSignal();
  messageBox(message, QM_BUTTONS_OK, constText(Cell::ConstWarningTitle));
  endOfRunSteps();
}

}  // namespace

bool passesNameTest(const char* path) {
  const Text tail = rightText(path, kNameTestLength);
  return textEquals(tail.view(), constText(Cell::ConstHistory));
}

void runWorker() {
  // A null path: the dropped path has no form in the runtime's code page, so
  // no text names its folder.
  if (droppedPathData() == nullptr) {
    refuseDrop(constText(Cell::ConstPathUnusable));
    return;
  }
  if (!passesNameTest(droppedPathData())) {
    refuseDrop(constText(Cell::ConstNameMismatch));
    return;
  }
  // The run holds the dropped folder from here on: the scan, the sizes and a
  // later deletion all stay in the folder opened now. A folder that cannot
  // be opened is refused: nothing is looked for by its path instead.
  const Text whyNot = Text::adopt(
      runtimeService(QM_SERVICE_HOLD_RUN_FOLDER, {reinterpret_cast<uintptr_t>(droppedPathData())}));
  if (!whyNot.view().empty()) {
    const Text message = joinTexts({constText(Cell::ConstOpenFailedPrefix), droppedPath(),
                                    constText(Cell::ConstOpenFailedMiddle), whyNot.view(),
                                    constText(Cell::ConstOpenFailedEnd)});
    refuseDrop(message.data());
    return;
  }
  // Each accepted drop starts from empty lists, so nothing of an earlier run
  // is classified with this folder or deleted in it.
  clearList(Cell::IdListSource);
  clearList(Cell::IdListDelete);
  clearList(Cell::IdListKeep);
  runState().setListsRoot(droppedPath());
  setSizeTotal(0);
  {
    ScanProgress progress;
    folderScan(droppedPathData(), constText(Cell::ConstAllFiles), Cell::SubroutinePerFileEntry);
    warnOfLeftOut();
    classify();
  }
}

}  // namespace qm::app
