/* The good stand-in kernel's load name, as the dynamic loader knows it: the
 * way the real kernel finds the folder it was loaded from. */
#include <dlfcn.h>

#include "runtime/runtime_abi.h"

extern "C" QM_EXPORT const char* qm_test_kernel_load_name(void) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&qm_test_kernel_load_name), &info) == 0) return "";
  return info.dli_fname != nullptr ? info.dli_fname : "";
}
