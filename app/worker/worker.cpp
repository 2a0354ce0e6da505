#include "app/worker/worker.h"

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

int32_t takeSkippedNames() {
  return integerResult(runtimeService(QM_SERVICE_TAKE_SKIPPED_NAMES, {}));
}

void warnOfSkippedNames(int32_t skipped) {
  const Text count = integerText(skipped);
  const Text message = joinTexts({constText(Cell::ConstSkippedPrefix), count.view(),
                                  constText(Cell::ConstSkippedSuffix)});
  alertSignal();
  messageBox(message.data(), 0, constText(Cell::ConstWarningTitle));
}

// Nothing is scanned and the lists stay as they are.
void refuseDrop(Cell message) {
  alertSignal();
  messageBox(constText(message), 0, constText(Cell::ConstWarningTitle));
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
  takeSkippedNames();
  {
    ScanProgress progress;
    folderScan(droppedPathData(), constText(Cell::ConstAllFiles), Cell::SubroutinePerFileEntry);
    if (const int32_t skipped = takeSkippedNames(); skipped > 0) warnOfSkippedNames(skipped);
    classify();
  }
}

}  // namespace qm::app
