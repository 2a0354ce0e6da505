// The entry routine and the exit clean-up.
#include <cfenv>

#include "app/runtime.h"
#include "app/window/routines.h"
#include "app/worker/globals.h"

extern "C" void qm_app_entry(uint32_t, const qm_cell*) {
  using namespace qm::app;
  std::fesetenv(FE_DFL_ENV);
  runtimeService(QM_SERVICE_REGISTER_EXIT, {cellValue(Cell::SubroutineExitCleanup)});
  loadStartWindow();
  runMessageLoop();
  exitProgram(0);
}

extern "C" void qm_app_exit_cleanup(uint32_t, const qm_cell*) { qm::app::releaseTextGlobals(); }
