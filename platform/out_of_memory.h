// How a program of ours ends when memory runs out where nobody handles it.
#pragma once

namespace qm::platform {

// From now on, a std::bad_alloc that no one catches, on any thread, ends the
// process with "<program>: Insufficient memory!" on stderr and exit status 1
// instead of an abort. Other uncaught exceptions end the way they did.
// REQUIRES: `program` lives for the rest of the process.
void endUncaughtOutOfMemoryWithMessage(const char* program);

}  // namespace qm::platform
