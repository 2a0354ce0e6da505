#include "app/worker/drop.h"

#include "app/bound_cells.h"
#include "app/units.h"
#include "app/routines.h"
#include "app/worker/classification.h"
#include "app/worker/globals.h"
#include "app/worker/run_state.h"
#include "app/worker/worker.h"

namespace qm::app {

void startScan(const DroppedPath& path) {
  setDroppedPath(path);
  setDeleteButtonDisabled(true);
  // The thread library writes the new thread's handle here.
  uint64_t handle = 0;
  libraryCommand(Cell::IdLibraryThreads, QM_ETHREAD_START,
                 {subroutineArg(Cell::SubroutineThreadEntry), omittedArg(),
                  addressArg(QM_TAG_INTEGER, &handle)});
  if (handle == 0) {
    runState().abandonScan();
    endOfRunSteps();
    return;
  }
  libraryCommand(Cell::IdLibraryThreads, QM_ETHREAD_CLOSE_HANDLE,
                 {integerArg(static_cast<int64_t>(handle))});
}

}  // namespace qm::app

// The drop object's event 3 carries the dropped path as a text, or an
// omitted argument when the path has no form in the runtime's code page.
extern "C" void qm_app_drop(uint32_t count, const qm_cell* args) {
  using namespace qm::app;
  DroppedPath path;
  if (count > 0 && args[0].tag == QM_TAG_TEXT) {
    const uintptr_t address = qm_cell_address(&args[0]);
    path.emplace(address != 0 ? reinterpret_cast<const char*>(address) : "");
  }
  if (runState().requestScan(path)) startScan(path);
}

extern "C" void qm_app_thread_entry(uint32_t, const qm_cell*) {
  using namespace qm::app;
  for (;;) {
    runWorker();
    auto next = runState().finishScan();
    if (!next) return;
    setDroppedPath(*next);
    setDeleteButtonDisabled(true);
  }
}
