// The one way the kernel ends a run that cannot go on: the message goes to
// stderr and, when a view is given, into its fatal box; then the process ends
// with a failure status, without running destructors that other threads may
// still depend on. Allocates nothing when no view is given, so that running
// out of memory can end this way too.
#pragma once

#include <string_view>

namespace qm::kernel {

class View;

[[noreturn]] void endWithFatalError(std::string_view message, View* view = nullptr);

}  // namespace qm::kernel
