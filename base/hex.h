// "0x1a2b": how every message of the system shows an offset, a size, an
// identifier or a code, in lower-case digits without padding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qm {

inline std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace qm
