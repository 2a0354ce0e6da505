// Finds the program image that an executable carries: the content of its
// ELF section `qm_image`. The field width follows the ELF class.
#pragma once

#include <cstddef>
#include <span>

#include "image/program_image.h"
#include "platform/result.h"

namespace qm {

inline constexpr char kImageSectionName[] = "qm_image";

struct EmbeddedImage {
  std::span<const std::byte> block;  // inside the file's bytes
  FieldWidth width = kNativeFieldWidth;
};

// True when the bytes start with the ELF magic.
bool isElf(std::span<const std::byte> file);

// Reads the section headers (little-endian ELF32 or ELF64) and returns the
// image section's content.
Result<EmbeddedImage> findElfImage(std::span<const std::byte> file);

}  // namespace qm
