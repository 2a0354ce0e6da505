// Test support: the folder the support modules are built into, the test
// executable's own.
#pragma once

#include <string>

#include "platform/native_types.h"
#include "platform/self_path.h"

namespace qm::kernel::testing {

inline std::string binFolder() {
  const std::string self = platform::selfExecutablePath().value_or("");
  const std::size_t separator = self.find_last_of(platform::kPathSeparators);
  return separator == std::string::npos ? "." : self.substr(0, separator);
}

}  // namespace qm::kernel::testing
