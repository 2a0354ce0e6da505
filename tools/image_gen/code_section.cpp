#include "tools/image_gen/code_section.h"

namespace qm::image_gen {

namespace {

using image_format::FixupKind;
using image_format::fixupWord;

// Writes the low byte first whatever the generator's own byte order: 0x1234 in four bytes becomes
// 34 12 00 00.
void storeWord(std::vector<uint8_t>& data, uint32_t offset, uint64_t value, FieldWidth width) {
  for (uint32_t i = 0; i < bytesOf(width); ++i) {
    data[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

uint32_t targetCodeOffset(app::Cell cell, FieldWidth width) {
  return static_cast<uint32_t>(static_cast<std::size_t>(cell) * bytesOf(width));
}

CodeSection buildCodeSection(const std::array<uint32_t, app::kCellCount>& constOffsets,
                             FieldWidth width) {
  using app::CellKind;
  CodeSection section;
  section.data.assign(app::kCellCount * bytesOf(width), 0);
  for (const app::CellEntry& entry : app::kCells) {
    const uint32_t offset = targetCodeOffset(entry.cell, width);
    switch (entry.kind) {
      case CellKind::Routine: section.routines.push_back({offset, entry.symbol}); break;
      case CellKind::Slot:
        storeWord(section.data, offset, entry.value, width);
        section.fixups.push_back(fixupWord(FixupKind::kSlot, offset));
        break;
      case CellKind::Const:
        storeWord(section.data, offset, constOffsets[static_cast<std::size_t>(entry.cell)], width);
        section.fixups.push_back(fixupWord(FixupKind::kConst, offset));
        break;
      case CellKind::Var:
        storeWord(section.data, offset, entry.value, width);
        section.fixups.push_back(fixupWord(FixupKind::kVar, offset));
        break;
      case CellKind::Subroutine:
        storeWord(section.data, offset, targetCodeOffset(entry.routine, width), width);
        section.fixups.push_back(fixupWord(FixupKind::kCode, offset));
        break;
      case CellKind::Id:
        storeWord(section.data, offset, entry.value, width);
        section.idGroups[static_cast<std::size_t>(entry.group)].push_back(offset);
        break;
    }
  }
  return section;
}

}  // namespace qm::image_gen
