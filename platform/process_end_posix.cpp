/*
 * `fflush(nullptr)` covers all open output streams, which `_Exit` need not flush.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/process_end.h"

namespace qm::platform {

void endProcessNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace qm::platform
