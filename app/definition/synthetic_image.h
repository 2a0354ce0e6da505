// A complete program image of this program's shape for tests: the real
// const section, library table, DLL commands and window definition (with a
// 14-byte caption), a help section of 56 zeros, a code section of 0x284F
// bytes with 136 unsorted address fix-ups (13 slot, 85 const, 35 var, 3 code)
// and the thirteen slot cells at the code's end, 16 bytes of var memory, and
// ID groups of 115, 5, 6 and 42 fields whose last field lies 4 bytes past the
// declared `@reloc1` size. Laid out for 4-byte fields, it fills a 0x4000-byte
// block up to 0x383C.
#pragma once

#include "image/program_image.h"

namespace qm::testing {

inline constexpr uint32_t kSyntheticEntry = 0x27CA;
inline constexpr uint32_t kSyntheticCodeSize = 0x284F;
inline constexpr uint32_t kSyntheticLastIdField = 0x2735;

ImageContents syntheticImage();

}  // namespace qm::testing
