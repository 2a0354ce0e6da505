// The folder quillmark-cli loads the kernel from, held open while it loads
// (on Windows without delete sharing, so that no one renames or replaces it
// meanwhile).
#pragma once

#include <string>

#include "platform/native_types.h"
#include "base/result.h"

namespace qm::host {

// The error carries the system's own text.
Result<platform::OwnedFolder> openModuleFolder(const std::string& path);

}  // namespace qm::host
