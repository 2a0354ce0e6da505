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
  if (files > 0) text += std::string(integerText(files).view()) + constText(Cell::ConstLeftOutFiles);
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
  if (namelessFiles + namelessFolders + unreadableFolders == 0) return;
  std::string reasons;
  if (namelessFiles + namelessFolders > 0) {
    reasons += constText(Cell::ConstReasonNameless) + countsText(namelessFiles, namelessFolders);
  }
  if (unreadableFolders > 0) {
    if (!reasons.empty()) reasons += constText(Cell::ConstReasonJoiner);
    reasons += constText(Cell::ConstReasonUnreadable) + countsText(0, unreadableFolders);
  }
  const std::string counts = countsText(namelessFiles, namelessFolders + unreadableFolders);
  const Text message =
      joinTexts({constText(Cell::ConstSkippedPrefix), counts, constText(Cell::ConstLeftOutMiddle),
                 reasons, constText(Cell::ConstLeftOutEnd)});
  alertSignal();
  messageBox(message.data(), QM_BUTTONS_OK, constText(Cell::ConstWarningTitle));
}

// Nothing is scanned and the lists stay as they are.
void refuseDrop(Cell message) {
  alertSignal();
  messageBox(constText(message), QM_BUTTONS_OK, constText(Cell::ConstWarningTitle));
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
    refuseDrop(Cell::ConstPathUnusable);
    return;
  }
  if (!passesNameTest(droppedPathData())) {
    refuseDrop(Cell::ConstNameMismatch);
    return;
  }
  // Each accepted drop starts from empty lists, so nothing of an earlier run
  // is classified with this folder or deleted in it.
  clearList(Cell::IdListSource);
  clearList(Cell::IdListDelete);
  clearList(Cell::IdListKeep);
  runState().setListsRoot(droppedPath());
  setSizeTotal(0);
  // The run holds the dropped folder from here on: the scan, the sizes and a
  // later deletion all stay in the folder opened now.
  runtimeService(QM_SERVICE_HOLD_RUN_FOLDER, {reinterpret_cast<uintptr_t>(droppedPathData())});
  {
    ScanProgress progress;
    folderScan(droppedPathData(), constText(Cell::ConstAllFiles), Cell::SubroutinePerFileEntry);
    warnOfLeftOut();
    classify();
  }
}

}  // namespace qm::app
