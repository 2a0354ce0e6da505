/* The good stand-in kernel's load name, as the dynamic loader knows it, and
 * the folder its host named: the ways the real kernel finds its folder. */
#include <dlfcn.h>

#include "runtime/runtime_abi.h"

extern "C" QM_EXPORT const char* qm_test_kernel_load_name(void) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&qm_test_kernel_load_name), &info) == 0) return "";
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

/* Where a host that loads the kernel through its checked file names the
 * folder it holds (QM_KERNEL_FOLDER_SYMBOL), as the real kernel has it. */
extern "C" {
QM_EXPORT int qm_kernel_folder = -1;
}

extern "C" QM_EXPORT int qm_test_kernel_folder(void) { return qm_kernel_folder; }
