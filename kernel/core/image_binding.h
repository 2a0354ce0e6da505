// From a program image in memory to a run: the image is read and checked,
// its window definition turned into the kernel's window, its fix-ups bound
// to this run's slot table, var memory, const and code data, and its support
// libraries loaded and checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/core/runtime.h"
#include "kernel/core/support_loader.h"
#include "base/result.h"

namespace qm::kernel {

// `libraryFolder` holds the support modules ("<file name>.qml").
Result<std::unique_ptr<Runtime>> prepareRun(uintptr_t imageAddress,
                                            const ModuleFolder& libraryFolder);

}  // namespace qm::kernel
