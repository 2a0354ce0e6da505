// Writes small PE files for the tests: a DOS header, the PE headers and two
// sections, the second named and holding the given bytes, padded in the file
// to the file alignment as a linker does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm::testing {

struct PeFileShape {
  uint16_t magic = 0x20B;  // 0x10B = PE32, 0x20B = PE32+
  std::string_view sectionName = "qm_image";
};

struct PeFile {
  std::vector<std::byte> bytes;
  uint64_t signatureAt = 0;    // e_lfanew's value
  uint64_t namedHeaderAt = 0;  // the named section's header
  uint64_t contentAt = 0;      // where the named section's bytes lie
};

PeFile writePeFile(std::span<const std::byte> content, const PeFileShape& shape = {});

}  // namespace qm::testing
