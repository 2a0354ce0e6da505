// Finds the program image that a Windows executable carries: the content of
// its PE section `qm_image`. The field width follows the optional header's
// magic (PE32 or PE32+).
//
// A PE file starts with the DOS header ("MZ"), whose word at 0x3C gives the
// offset of the signature "PE\0\0". The COFF file header follows it (20
// bytes: the section count at +2, the optional header's size at +16), then
// the optional header, whose first word tells PE32 (0x10B) from PE32+
// (0x20B), then the section table: 40 bytes a section, its name in the first
// 8 bytes (NUL-padded; "qm_image" fills them exactly), the size in memory at
// +8, the size in the file at +16 and the file offset at +20. The file size
// is rounded up to the file alignment, so the image is the first
// min(size in memory, size in file) bytes.
//
// As for ELF, only the headers and the image section are read, each after
// its place was checked against the file's length.
#pragma once

#include "platform/input_file.h"
#include "base/result.h"
#include "tools/image_dump/embedded_image.h"

namespace qm {

// True when the file starts with the DOS header's magic "MZ".
bool isPe(platform::InputFile& file);

// Reads the section table and returns the image section's content.
Result<EmbeddedImage> findPeImage(platform::InputFile& file);

}  // namespace qm
