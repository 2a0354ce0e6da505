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

}  // namespace

bool passesNameTest(const char* path) {
  const Text tail = rightText(path, kNameTestLength);
  return textEquals(tail.view(), constText(Cell::ConstHistory));
}

void runWorker() {
  if (!passesNameTest(droppedPathData())) {
    alertSignal();
    messageBox(constText(Cell::ConstNameMismatch), 0, constText(Cell::ConstWarningTitle));
    endOfRunSteps();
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
