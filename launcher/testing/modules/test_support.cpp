// A stand-in support-library module: the launcher only writes it to disk.
#include "runtime/runtime_abi.h"

extern "C" QM_EXPORT int qm_test_support_marker() { return 1; }
