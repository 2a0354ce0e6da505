// The program image as linked into an executable: it parses, and every
// fix-up word, ID group entry and event binding lands in a cell of the right
// kind of the code section's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "app/code_layout.h"
#include "app/routines.h"
#include "platform/code_page.h"
#include "image/program_image.h"
#include "image/window_definition.h"

extern "C" unsigned char __start_qm_image[];
extern "C" unsigned char __stop_qm_image[];

namespace qm::app {
namespace {

std::span<const std::byte> linkedBlock() {
  return {reinterpret_cast<const std::byte*>(__start_qm_image),
          static_cast<std::size_t>(__stop_qm_image - __start_qm_image)};
}

class AppImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto parsed = ProgramImage::parse(linkedBlock(), kNativeFieldWidth);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    image_.emplace(std::move(*parsed));
  }

  const CellEntry* cellAt(uint32_t codeOffset) const {
    if (codeOffset % kCellSize != 0 || codeOffset >= kCodeSize) return nullptr;
    return &kCells[codeOffset / kCellSize];
  }

  uint64_t storedWord(uint32_t codeOffset) const {
    uint64_t word = 0;
    std::memcpy(&word, __start_qm_image + image_->codeDataOffset() + codeOffset, kCellSize);
    return word;
  }

  std::optional<ProgramImage> image_;
};

TEST_F(AppImageTest, TheBlockIsOneImageOf0x4000Bytes) {
  EXPECT_EQ(linkedBlock().size(), 0x4000u);
  EXPECT_EQ(image_->blockSize(), 0x4000u);
  EXPECT_EQ(image_->codeSection().memorySize, kCodeSize);
  EXPECT_EQ(image_->varSection().memorySize, kVarSize);
  EXPECT_FALSE(image_->varSection().data.has_value());
  EXPECT_EQ(image_->contents().libraries.size(), 4u);
  EXPECT_EQ(image_->dllFunctionName(1), "PeekMessageA");
}

TEST_F(AppImageTest, EveryFixupLandsInACellOfItsKind) {
  std::set<uint32_t> seen;
  for (uint32_t word : image_->codeSection().fixupWords) {
    const uint32_t offset = image_format::fixupCodeOffset(word);
    const CellEntry* entry = cellAt(offset);
    ASSERT_NE(entry, nullptr) << "fix-up at code offset " << offset;
    EXPECT_TRUE(seen.insert(offset).second) << "two fix-ups at " << offset;
    switch (image_format::fixupKind(word)) {
      case 0:
        EXPECT_EQ(entry->kind, CellKind::Slot);
        EXPECT_EQ(storedWord(offset), entry->value);
        break;
      case 1:
        EXPECT_EQ(entry->kind, CellKind::Const);
        break;
      case 2:
        EXPECT_EQ(entry->kind, CellKind::Var);
        EXPECT_EQ(storedWord(offset), entry->value);
        break;
      case 3:
        EXPECT_EQ(entry->kind, CellKind::Subroutine);
        EXPECT_EQ(cellAt(static_cast<uint32_t>(storedWord(offset)))->kind, CellKind::Routine);
        break;
      default:
        ADD_FAILURE() << "fix-up kind " << image_format::fixupKind(word);
    }
  }
  std::size_t bound = 0;
  for (const CellEntry& entry : kCells) {
    bound += entry.kind != CellKind::Routine && entry.kind != CellKind::Id;
  }
  EXPECT_EQ(seen.size(), bound) << "every slot, const, var and subroutine cell is bound";
  EXPECT_EQ(std::count_if(kCells.begin(), kCells.end(),
                          [](const CellEntry& s) { return s.kind == CellKind::Slot; }),
            QM_SLOT_COUNT);
}

TEST_F(AppImageTest, IdGroupsListEveryIdCellInItsGroup) {
  std::size_t listed = 0;
  const auto& groups = image_->contents().idGroups.fields;
  for (std::size_t group = 0; group < groups.size(); ++group) {
    for (uint32_t offset : groups[group]) {
      const CellEntry* entry = cellAt(offset);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->kind, CellKind::Id);
      EXPECT_EQ(static_cast<std::size_t>(entry->group), group);
      EXPECT_EQ(storedWord(offset), entry->value) << "identifier in the first four bytes, rest zero";
      ++listed;
    }
  }
  EXPECT_EQ(listed, static_cast<std::size_t>(std::count_if(
                        kCells.begin(), kCells.end(),
                        [](const CellEntry& s) { return s.kind == CellKind::Id; })));
}

TEST_F(AppImageTest, ConstCellsNameTheirItems) {
  const auto& consts = *image_->constSection().data;
  auto textAt = [&](uint32_t offset) {
    return std::string(reinterpret_cast<const char*>(consts.data()) + offset);
  };
  for (const CellEntry& entry : kCells) {
    if (entry.kind != CellKind::Const) continue;
    const auto offset = static_cast<uint32_t>(storedWord(codeOffset(entry.cell)));
    ASSERT_LT(offset, consts.size());
    if (entry.appendedText == nullptr) {
      EXPECT_EQ(offset, entry.value);
    } else {
      EXPECT_GE(offset, 0x131u) << "appended after the given items";
      auto utf8 = platform::gbkToUtf8(textAt(offset));
      ASSERT_TRUE(utf8.ok());
      EXPECT_EQ(*utf8, entry.appendedText);
    }
  }
  EXPECT_EQ(textAt(0x01), "History");
  EXPECT_EQ(textAt(static_cast<uint32_t>(storedWord(codeOffset(Cell::ConstSeparator)))), "/");
}

TEST_F(AppImageTest, RoutineCellsHoldTheRoutinesAndBindingsNameThem) {
  EXPECT_EQ(image_->entryImageOffset(), image_->codeDataOffset() + codeOffset(Cell::EntryRoutine));
  EXPECT_EQ(storedWord(codeOffset(Cell::EntryRoutine)), reinterpret_cast<uintptr_t>(&qm_app_entry));
  EXPECT_EQ(storedWord(codeOffset(Cell::Deletion)), reinterpret_cast<uintptr_t>(&qm_app_deletion));
  EXPECT_EQ(storedWord(codeOffset(Cell::PerFileEntry)),
            reinterpret_cast<uintptr_t>(&qm_app_per_file_entry));

  auto definition = image_->windowDefinition();
  ASSERT_TRUE(definition.ok()) << definition.error().message;
  struct Binding {
    uint32_t unit;
    int32_t event;
    Cell routine;
  };
  const Binding bindings[] = {
      {QM_UNIT_WINDOW, 0, Cell::WindowStartup},
      {QM_UNIT_BUTTON_DELETE, 0, Cell::Deletion},
      {QM_UNIT_LIST_SOURCE, -5, Cell::ContextMenu},
      {QM_UNIT_DROP_OBJECT, 3, Cell::Drop},
  };
  for (const Binding& binding : bindings) {
    const UnitRecord* unit = definition->find(binding.unit);
    ASSERT_NE(unit, nullptr);
    const auto& events = std::get<Control>(unit->body).events;
    ASSERT_EQ(events.size(), 1u) << std::hex << binding.unit;
    EXPECT_EQ(events[0].event, binding.event);
    EXPECT_EQ(events[0].handler, codeOffset(binding.routine));
  }
  const UnitRecord* clear = definition->find(QM_UNIT_MENU_CLEAR);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(std::get<MenuItem>(clear->body).selectionHandler,
            static_cast<int32_t>(codeOffset(Cell::ClearLists)));
}

}  // namespace
}  // namespace qm::app
