// Drop intake: the drop handler, the worker start and the worker thread.
#pragma once

#include <string_view>

namespace qm::app {

// Starts a worker thread that scans `path` (window thread).
// REQUIRES: the run state has granted a scan.
void startScan(std::string_view path);

}  // namespace qm::app
