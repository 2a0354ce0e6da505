// The thread support library: starts a thread that runs one of the program's
// routines, and releases thread handles. The program never waits for these
// threads: the kernel starts them, and joins each once its routine returns.
#include <atomic>
#include <cstring>
#include <set>

#include "base/mutex.h"
#include "runtime/runtime_abi.h"
#include "support/library_identities.h"

namespace {

enum : uint32_t { kStartThread = QM_ETHREAD_START, kCloseHandle = QM_ETHREAD_CLOSE_HANDLE };

const qm_kernel_services* kernel = nullptr;
std::atomic<int32_t> nextHandle{1};
qm::Mutex handlesMutex;
std::set<int32_t> openHandles GUARDED_BY(handlesMutex);

// Cells: the routine as a subroutine pointer, a value (omitted here) and the
// address of the integer variable that receives the handle. Gives 1 when the
// thread was started.
uint64_t startThread(uint32_t count, const qm_cell* cells) {
  if (count < 1 || cells[0].tag != QM_TAG_SUBROUTINE) return 0;
  uintptr_t routine = qm_cell_address(&cells[0]);
  if (kernel->start_thread(routine) == 0) return 0;
  int32_t handle = nextHandle.fetch_add(1);
  {
    qm::MutexLock lock(handlesMutex);
    openHandles.insert(handle);
  }
  if (count >= 3 && qm_cell_address(&cells[2]) != 0)
    std::memcpy(reinterpret_cast<void*>(qm_cell_address(&cells[2])), &handle, sizeof handle);
  return 1;
}

uint64_t closeHandle(uint32_t count, const qm_cell* cells) {
  if (count < 1) return 0;
  qm::MutexLock lock(handlesMutex);
  return openHandles.erase(static_cast<int32_t>(cells[0].low)) == 1 ? 1 : 0;
}

void attach(const qm_kernel_services* services) { kernel = services; }

uint64_t command(uint32_t offset, uint32_t count, const qm_cell* cells) {
  switch (offset) {
    case kStartThread: return startThread(count, cells);
    case kCloseHandle: return closeHandle(count, cells);
    default: return 0;
  }
}

const uint32_t kNoUnitKinds[] = {0};

const qm_support_library kLibrary = {
    QM_SUPPORT_LIBRARY_VERSION,
    qm::support::kThreadLibrary.identifier,
    qm::support::kThreadLibrary.major,
    qm::support::kThreadLibrary.minor,
    attach,
    command,
    kNoUnitKinds,
    nullptr,
    nullptr,
};

}  // namespace

extern "C" QM_EXPORT const qm_support_library* describeThreadLibrary(void)
    QM_SUPPORT_LIBRARY_EXPORT;

const qm_support_library* describeThreadLibrary(void) { return &kLibrary; }
