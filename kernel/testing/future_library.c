/* Test support: a support module of a later interface version, whose other
 * fields the kernel must not read. Built as "EFuture.qml". */
#include "runtime/runtime_abi.h"

QM_EXPORT const qm_support_library* qm_future_library(void) QM_SUPPORT_LIBRARY_EXPORT;

const qm_support_library* qm_future_library(void) {
  static const qm_support_library library = {
      QM_SUPPORT_LIBRARY_VERSION + 1, 0, 0, 0, 0, 0, 0, 0, 0};
  return &library;
}
