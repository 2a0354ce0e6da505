// The entry routine and the exit clean-up.
#include <cfenv>

#include "app/bound_cells.h"
#include "app/routines.h"
#include "app/worker/globals.h"
#include "app/worker/run_state.h"

// The program's texts in English (written by the build from
// app/definition/catalogue/en.po).
extern "C" const qm_text_catalogue qm_program_catalogue;

extern "C" void qm_app_entry(uint32_t, const qm_cell*) {
  using namespace qm::app;
  std::fesetenv(FE_DFL_ENV);
  runtimeService(QM_SERVICE_REGISTER_EXIT, {cellValue(Cell::SubroutineExitCleanup)});
  runtimeService(QM_SERVICE_TEXT_CATALOGUE, {reinterpret_cast<uintptr_t>(&qm_program_catalogue)});
  loadStartWindow();
  runMessageLoop();
  exitProgram(0);
}

extern "C" void qm_app_exit_cleanup(uint32_t, const qm_cell*) {
  // A worker still running at the end uses the globals up to the last
  // moment; the process ends anyway.
  if (qm::app::runState().active()) return;
  qm::app::releaseTextGlobals();
}
