// Finds the program image that an executable carries: the content of its
// ELF section `qm_image`. The field width follows the ELF class.
//
// Only the parts the lookup needs are read (the file header, the section
// header table, the section name table and the image section), each after
// its place was checked against the file's length, so a huge or sparse file
// costs what a small one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/program_image.h"
#include "platform/input_file.h"
#include "platform/result.h"

namespace qm {

inline constexpr char kImageSectionName[] = "qm_image";

// No program image is larger (the kernel refuses larger ones), and no table
// an executable of ours needs is either: a file that claims more is refused
// before anything of that size is read.
inline constexpr uint64_t kLargestImageBytes = uint64_t{64} << 20;

struct EmbeddedImage {
  std::vector<std::byte> block;
  uint64_t at = 0;  // where the block lies in the file
  FieldWidth width = kNativeFieldWidth;
};

// True when the file starts with the ELF magic.
bool isElf(InputFile& file);

// Reads the section headers (little-endian ELF32 or ELF64) and returns the
// image section's content.
Result<EmbeddedImage> findElfImage(InputFile& file);

}  // namespace qm
