// The path of the running executable.
#pragma once

#include <optional>
#include <string>

namespace qm::platform {

// The full path of the executable file this process runs, however long; nothing
// when the system does not tell it.
std::optional<std::string> selfExecutablePath();

}  // namespace qm::platform
