// Ending the process at once, with a status, from any thread.
#pragma once

namespace qm::platform {

// Flushes the C streams and ends the process with `status`, running no exit
// handler and no destructor of static objects. On Windows it also runs no
// module's detach code: the statically linked C++ and thread runtimes there
// tear down their thread-local keys under locks that a thread which the end
// of the process stopped halfway may still hold, and would wait for it for
// ever.
[[noreturn]] void endProcessNow(int status);

}  // namespace qm::platform
