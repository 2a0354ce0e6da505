// The binder: turns the code section's address fix-ups into absolute
// addresses, in place, before any of the image's code runs.
//
// Kind 0 fields hold a slot offset (0x00 to 0x30); they get the address of
// that slot's cell in the slot table, whose cells are pointer-sized (cell k
// serves slot offset 4k). Kinds 1, 2 and 3 hold an offset into the const
// data, the var memory and the code data; they get that base plus the
// offset. Identifier fields (the ID groups) keep their stored values: the
// runtime numbers windows, units, DLL commands, libraries and unit kinds as
// the image does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/program_image.h"
#include "base/result.h"

namespace qm {

struct BindAddresses {
  uintptr_t slotTable = 0;  // QM_SLOT_COUNT pointer-sized cells
  uintptr_t varMemory = 0;  // the var section's memory size, zeroed
};

// Binds `block`, the bytes `image` was parsed from, now held in writable
// memory. Every fix-up is checked before the first is written, so a refused
// image is left as it was. Binds only images of this target's field width.
Status bindImage(std::span<std::byte> block, const ProgramImage& image,
                 const BindAddresses& addresses);

}  // namespace qm
