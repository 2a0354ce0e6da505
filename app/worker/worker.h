// The worker: the name test, then the folder scan and the classification of
// the dropped folder held in droppedPath.
#pragma once

namespace qm::app {

// True when `path` ends with exactly "History" (letter case counts).
bool passesNameTest(const char* path);

// One run on the worker thread.
void runWorker();

}  // namespace qm::app
