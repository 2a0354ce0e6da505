// The drop-target library: registers a window (a unit, by its control handle)
// as a drop target for a drop object. A drop of files from a file manager onto
// that unit raises the drop object's event 3 with the first dropped path, in
// the runtime's code page, or with an omitted argument when that path has no
// form in it. Drops anywhere else raise nothing.
#include <map>
#include <string>
#include <utility>

#include "base/mutex.h"
#include "platform/path_form.h"
#include "runtime/runtime_abi.h"
#include "support/drop_target_view.h"
#include "support/library_identities.h"

namespace {

enum : uint32_t { kDropObject = QM_KIND_DROP_OBJECT };

const qm_kernel_services* kernel = nullptr;

using UnitKey = std::pair<uint32_t, uint32_t>;  // window ID, unit ID
qm::Mutex registrationsMutex;
std::map<UnitKey, UnitKey> dropObjectOfTarget GUARDED_BY(registrationsMutex);

int deliverDrop(uint32_t window, uint32_t unit, const char* path) {
  UnitKey dropObject;
  {
    qm::MutexLock lock(registrationsMutex);
    auto found = dropObjectOfTarget.find({window, unit});
    if (found == dropObjectOfTarget.end()) return 0;
    dropObject = found->second;
  }
  const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(path));
  const qm_cell argument = path != nullptr
                               ? qm_cell{static_cast<uint32_t>(address),
                                         static_cast<uint32_t>(address >> 32), QM_TAG_TEXT}
                               : qm_cell{0, 0, QM_TAG_OMITTED};
  kernel->raise_event(dropObject.first, dropObject.second, QM_EVENT_DROPPED, 1, &argument);
  return 1;
}

// Cells: the drop object (a unit reference) and the target's control handle.
uint64_t registerDropTarget(uint32_t count, const qm_cell* cells) {
  if (count < 2) return 0;
  uintptr_t handle = qm_cell_address(&cells[1]);
  uint32_t window = 0;
  uint32_t unit = 0;
  if (!kernel->unit_of_handle(handle, &window, &unit)) return 0;
  {
    qm::MutexLock lock(registrationsMutex);
    dropObjectOfTarget[{window, unit}] = {cells[0].low, cells[0].high};
  }
  if (void* view = kernel->unit_view(window, unit)) qm::support::watchForDrops(window, unit, view);
  return 1;
}

// Each run starts without registrations.
void attach(const qm_kernel_services* services) {
  kernel = services;
  qm::MutexLock lock(registrationsMutex);
  dropObjectOfTarget.clear();
}

uint64_t command(uint32_t offset, uint32_t count, const qm_cell* cells) {
  return offset == QM_EDROP_REGISTER ? registerDropTarget(count, cells) : 0;
}

// The drop object has no presence in the window.
void* createView(uint32_t, void*, const qm_unit_view_info*) { return nullptr; }

const uint32_t kUnitKinds[] = {kDropObject, 0};

const qm_support_library kLibrary = {
    QM_SUPPORT_LIBRARY_VERSION,
    qm::support::kDropTargetLibrary.identifier,
    qm::support::kDropTargetLibrary.major,
    qm::support::kDropTargetLibrary.minor,
    attach,
    command,
    kUnitKinds,
    createView,
    deliverDrop,
};

}  // namespace

// A path without an exact form in the runtime's code page (not UTF-8, or
// holding a NUL byte) is delivered as such, never as an approximation that
// could name another folder.
void qm::support::deliverDroppedPath(uint32_t window, uint32_t unit, std::string_view utf8Path) {
  const std::string path = qm::platform::programPathForm(utf8Path);
  char* text = utf8Path.find('\0') != std::string_view::npos ? nullptr
                                                             : kernel->text_from_utf8(path.c_str());
  deliverDrop(window, unit, text);
  if (text != nullptr) kernel->free(text);
}

extern "C" QM_EXPORT const qm_support_library* describeDropLibrary(void) QM_SUPPORT_LIBRARY_EXPORT;

const qm_support_library* describeDropLibrary(void) { return &kLibrary; }
