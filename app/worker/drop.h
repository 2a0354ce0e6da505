// Drop intake: the drop handler, the worker start and the worker thread.
#pragma once

#include "app/worker/run_state.h"

namespace qm::app {

// Starts a worker thread that scans `path` (window thread).
// REQUIRES: the run state has granted a scan.
void startScan(const DroppedPath& path);

}  // namespace qm::app
