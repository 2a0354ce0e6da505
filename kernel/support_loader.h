// Loading the support libraries an image's table names. Each is a module
// "<file name>.qml" in the kernel module's own folder, exporting
// qm_support_library; its identifier (without braces, ignoring letter case)
// and major version must be the table's.
#pragma once

#include <string>
#include <vector>

#include "kernel/program.h"
#include "kernel/runtime.h"
#include "platform/result.h"

namespace qm::kernel {

// The folder that holds the module this function is in.
std::string kernelFolder();

bool sameIdentifier(std::string_view a, std::string_view b);

// One entry per table entry, entry 0 (the kernel) left empty. Each library is
// attached to `services` once loaded.
Result<std::vector<SupportModule>> loadSupportLibraries(const std::string& folder,
                                                        const std::vector<LibraryEntry>& table,
                                                        const qm_kernel_services& services);

}  // namespace qm::kernel
