// The main window's small handlers: start-up, the source list's context
// menu, clearing the lists, choosing a folder and the choice between deleting
// and the trash.
#include "app/bound_cells.h"
#include "app/units.h"
#include "app/routines.h"
#include "app/worker/globals.h"
#include "app/worker/run_state.h"

extern "C" void qm_app_window_startup(uint32_t, const qm_cell*) {
  using namespace qm::app;
  const uint64_t handle =
      kernelCommand(QM_CMD_CONTROL_HANDLE, {unitArg(Cell::IdListSource, Cell::IdTypeListBox)});
  libraryCommand(Cell::IdLibraryDropTarget, QM_EDROP_REGISTER,
                 {unitArg(Cell::IdDropObject, Cell::IdTypeDropObject),
                  integerArg(static_cast<int64_t>(handle))});
  writeProperty(Cell::IdDropObject, QM_PROP_DROP_SETTING, 1);
  setGroupCounter(1);
  setDeleteButtonDisabled(true);
}

extern "C" void qm_app_context_menu(uint32_t, const qm_cell*) {
  using namespace qm::app;
  // "清空" is offered only when there is something to clear and no run is
  // using the lists.
  const bool disabled = listCount(Cell::IdListSource) == 0 || runState().active();
  writeProperty(Cell::IdMenuClear, QM_PROP_MENU_DISABLED, disabled ? 1 : 0);
  writeProperty(Cell::IdMenuTrash, QM_PROP_MENU_CHECKED, deletingToTrash() ? 1 : 0);
  kernelCommand(QM_CMD_POP_UP_MENU,
                {unitArg(Cell::IdWindowUnit, Cell::IdTypeWindow),
                 unitArg(Cell::IdMenuOptions, Cell::IdTypeMenuItem), omittedArg(), omittedArg()});
}

extern "C" void qm_app_clear_lists(uint32_t, const qm_cell*) {
  using namespace qm::app;
  if (runState().active()) return;
  clearList(Cell::IdListSource);
  clearList(Cell::IdListDelete);
  clearList(Cell::IdListKeep);
}

// The folder chosen is dropped onto the source list, so the drop handler
// takes it in with the same checks as a folder a file manager dropped.
extern "C" void qm_app_open_folder(uint32_t, const qm_cell*) {
  qm::app::runtimeService(QM_SERVICE_CHOOSE_FOLDER, {});
}

extern "C" void qm_app_toggle_trash(uint32_t, const qm_cell*) {
  using namespace qm::app;
  const bool toTrash = !deletingToTrash();
  setDeletingToTrash(toTrash);
  writeProperty(Cell::IdMenuTrash, QM_PROP_MENU_CHECKED, toTrash ? 1 : 0);
}
