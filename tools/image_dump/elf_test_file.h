// Writes small ELF files for the tests: a file header, a section name table
// and one named section holding the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm::testing {

struct ElfFileShape {
  uint8_t elfClass = 2;      // 1 = 32-bit, 2 = 64-bit
  uint8_t dataEncoding = 1;  // 1 = little-endian
  std::string_view sectionName = "qm_image";
  uint32_t sectionType = 1;  // PROGBITS; 8 = NOBITS
};

struct ElfFile {
  std::vector<std::byte> bytes;
  uint64_t sectionTableAt = 0;  // e_shoff's value
  uint64_t contentAt = 0;       // where the named section's bytes lie
  uint64_t namedHeaderAt = 0;   // the named section's header
};

ElfFile writeElfFile(std::span<const std::byte> content, const ElfFileShape& shape = {});

}  // namespace qm::testing
