/*
 * Counts the set bits of the process affinity mask, so 0b1011 gives 3; a failed call or an empty
 * mask gives 1.
 */
#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/processors.h"

namespace qm::platform {

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  const int count = std::popcount(static_cast<std::uint64_t>(process));
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace qm::platform
