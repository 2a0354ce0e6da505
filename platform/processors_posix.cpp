/*
 * Counts the processors in the calling thread's affinity mask, or answers 1 if it cannot be read.
 */
#include <sched.h>

#include "platform/processors.h"

namespace qm::platform {

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace qm::platform
