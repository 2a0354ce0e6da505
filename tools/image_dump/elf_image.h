// Finds the program image that an executable carries: the content of its
// ELF section `qm_image`. The field width follows the ELF class.
//
// Only the parts the lookup needs are read (the file header, the section
// header table, the section name table and the image section), each after
// its place was checked against the file's length, so a huge or sparse file
// costs what a small one does.
#pragma once

#include "platform/input_file.h"
#include "base/result.h"
#include "tools/image_dump/embedded_image.h"

namespace qm {

// True when the file starts with the ELF magic.
bool isElf(platform::InputFile& file);

// Reads the section headers (little-endian ELF32 or ELF64) and returns the
// image section's content.
Result<EmbeddedImage> findElfImage(platform::InputFile& file);

}  // namespace qm
