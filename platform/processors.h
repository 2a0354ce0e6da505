// How many processors this process may run on: its affinity, not the
// machine's count, so that a run pinned to fewer cores starts no more
// workers than it has. At least 1.
#pragma once

namespace qm::platform {

unsigned usableProcessors();

}  // namespace qm::platform
