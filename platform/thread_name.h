// Names the calling thread for the system's tools (ps, top, gdb, perf), so
// that threads the runtime starts for its own work can be told from the
// program's threads. Names longer than the system allows are cut.
#pragma once

namespace qm::platform {

void nameThisThread(const char* name);

}  // namespace qm::platform
