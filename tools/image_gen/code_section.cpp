#include "tools/image_gen/code_section.h"

namespace qm::image_gen {

namespace {

using image_format::FixupKind;
using image_format::fixupWord;

void storeWord(std::vector<uint8_t>& data, uint32_t offset, uint64_t value) {
  for (std::size_t i = 0; i < app::kCellSize; ++i) {
    data[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

CodeSection buildCodeSection(const std::array<uint32_t, app::kCellCount>& constOffsets) {
  using app::CellKind;
  CodeSection section;
  section.data.assign(app::kCodeSize, 0);
  for (const app::CellEntry& entry : app::kCells) {
    const uint32_t offset = app::codeOffset(entry.cell);
    switch (entry.kind) {
      case CellKind::Routine:
        section.routines.push_back({offset, entry.symbol});
        break;
      case CellKind::Slot:
        storeWord(section.data, offset, entry.value);
        section.fixups.push_back(fixupWord(FixupKind::kSlot, offset));
        break;
      case CellKind::Const:
        storeWord(section.data, offset, constOffsets[static_cast<std::size_t>(entry.cell)]);
        section.fixups.push_back(fixupWord(FixupKind::kConst, offset));
        break;
      case CellKind::Var:
        storeWord(section.data, offset, entry.value);
        section.fixups.push_back(fixupWord(FixupKind::kVar, offset));
        break;
      case CellKind::Subroutine:
        storeWord(section.data, offset, app::codeOffset(entry.routine));
        section.fixups.push_back(fixupWord(FixupKind::kCode, offset));
        break;
      case CellKind::Id:
        storeWord(section.data, offset, entry.value);
        section.idGroups[static_cast<std::size_t>(entry.group)].push_back(offset);
        break;
    }
  }
  return section;
}

}  // namespace qm::image_gen
