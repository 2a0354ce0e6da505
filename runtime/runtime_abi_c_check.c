/* Compiles the runtime interface as C, so that it stays usable from C. */
#include "runtime/runtime_abi.h"

QM_EXPORT const qm_support_library* qm_runtime_abi_c_check(void) QM_SUPPORT_LIBRARY_EXPORT;

const qm_support_library* qm_runtime_abi_c_check(void) {
  static const uint32_t kinds[] = {QM_KIND_DROP_OBJECT, 0};
  static const qm_support_library library = {
      QM_SUPPORT_LIBRARY_VERSION, "00000000000000000000000000000000", 1, 0, 0, 0, kinds, 0, 0};
  return &library;
}
