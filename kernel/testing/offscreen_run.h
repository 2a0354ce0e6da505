// Test support: runs a program image in this process with the Qt view, the
// way the kernel entry does, and hands the running window to a script. The
// script runs on the window's thread once the message loop has started; it
// drives the window (QTest, the widgets) and closes it to end the loop.
//
// Unlike the kernel entry, exit program comes back to the entry routine, so
// the test goes on after the run and gets its exit code; the run ends once
// every thread the program started has ended. The image is bound in place:
// one run per process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/view/qt/qt_view.h"
#include "kernel/core/runtime.h"
#include "base/result.h"

namespace qm::kernel::testing {

using WindowScript = std::function<void(Runtime&, QtView&)>;

// The support modules are loaded from the folder of the running executable.
// `desktopLanguages` are the desktop's (none: the program's own texts show).
Result<int32_t> runWithQtView(uintptr_t imageAddress, const WindowScript& script,
                              std::vector<std::string> desktopLanguages = {});

// The alert signals a run of runWithQtView has given so far.
int alertsGiven(Runtime& runtime);

}  // namespace qm::kernel::testing
