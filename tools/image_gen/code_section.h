// The code section of the program image, written from the cell table
// (app/code_layout.h): its data, its address fix-up words, the four ID groups
// of `@reloc1` and the places of the routine cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/code_layout.h"
#include "image/image_format.h"
#include "image/program_image.h"

namespace qm::image_gen {

struct RoutineCell {
  uint32_t codeOffset;
  std::string symbol;
};

struct CodeSection {
  std::vector<uint8_t> data;
  std::vector<uint32_t> fixups;
  // Code offsets of the ID cells, by group (unit, DLL command, library, unit type).
  std::array<std::vector<uint32_t>, image_format::kIdGroupCount> idGroups;
  // Routine cells stay zero in `data`; the linker fills them.
  std::vector<RoutineCell> routines;
};

// The code offset of a cell in the target's code section, whose cells are
// `width` bytes (the generator may run on a machine of another width).
uint32_t targetCodeOffset(app::Cell cell, FieldWidth width);

// `constOffsets[cell]`: the const offset of each const cell's item.
CodeSection buildCodeSection(const std::array<uint32_t, app::kCellCount>& constOffsets,
                             FieldWidth width);

}  // namespace qm::image_gen
