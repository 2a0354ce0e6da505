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

// GNU-style linkers define this pair of symbols at the two ends of a section whose name is a C
// identifier, here qm_image. Their addresses are what counts: the difference is the size of all
// that was linked into the section.
extern "C" unsigned char __start_qm_image[];
extern "C" unsigned char __stop_qm_image[];

namespace qm::app {
namespace {

std::span<const std::byte> linkedBlock() {
  return {reinterpret_cast<const std::byte*>(__start_qm_image),
          static_cast<std::size_t>(__stop_qm_image - __start_qm_image)};
}

// Parses the linked block anew for each test. A failed ASSERT in SetUp makes gtest skip the test
// body, so the tests may dereference image_ without asking whether it is set.
class AppImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto parsed = ProgramImage::parse(linkedBlock(), kNativeFieldWidth);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    image_.emplace(std::move(*parsed));
  }

  // Gives null for an offset between two cells or past the table. With 8-byte pointers, 16 is
  // entry 2 (ContextMenu), while 12 is no cell at all.
  const CellEntry* cellAt(uint32_t codeOffset) const {
    if (codeOffset % kCellSize != 0 || codeOffset >= kCodeSize) return nullptr;
    return &kCells[codeOffset / kCellSize];
  }

  // Reads the word as linked: routine cells already hold addresses, but fix-ups are not applied,
  // so slot, const, var and subroutine cells still hold offsets. There is no range check; pass an
  // offset that cellAt accepted or codeOffset produced.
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
  // Globals have a size in memory but take no bytes in the block.
  EXPECT_FALSE(image_->varSection().data.has_value());
  EXPECT_EQ(image_->contents().libraries.size(), 4u);
  // Index 1 is also the identifier in IdDllPeekMessage, so the image's command order has to agree
  // with the ID cells.
  EXPECT_EQ(image_->dllFunctionName(1), "PeekMessageA");
}

TEST_F(AppImageTest, EveryFixupLandsInACellOfItsKind) {
  std::set<uint32_t> seen;
  for (uint32_t word : image_->codeSection().fixupWords) {
    const uint32_t offset = image_format::fixupCodeOffset(word);
    const CellEntry* entry = cellAt(offset);
    ASSERT_NE(entry, nullptr) << "fix-up at code offset " << offset;
    // A second fix-up on one cell would bind a word that is already bound.
    EXPECT_TRUE(seen.insert(offset).second) << "two fix-ups at " << offset;
    switch (image_format::fixupKind(word)) {
      case 0:
        EXPECT_EQ(entry->kind, CellKind::Slot);
        EXPECT_EQ(storedWord(offset), entry->value);
        break;
      // The stored offset is not compared here, because for an appended text the table holds 0
      // instead of an offset. ConstCellsNameTheirItems follows these cells to their items.
      case 1: EXPECT_EQ(entry->kind, CellKind::Const); break;
      case 2:
        EXPECT_EQ(entry->kind, CellKind::Var);
        EXPECT_EQ(storedWord(offset), entry->value);
        break;
      case 3:
        EXPECT_EQ(entry->kind, CellKind::Subroutine);
        // Takes two steps: the stored word is itself a code offset and must lead to a routine
        // cell. With 8-byte cells, SubroutinePerFileEntry holds 48, which is cell 6, PerFileEntry.
        EXPECT_EQ(cellAt(static_cast<uint32_t>(storedWord(offset)))->kind, CellKind::Routine);
        break;
      default: ADD_FAILURE() << "fix-up kind " << image_format::fixupKind(word);
    }
  }
  std::size_t bound = 0;
  for (const CellEntry& entry : kCells) {
    // Routine cells are filled by the linker and ID cells hold plain numbers, so neither takes a
    // fix-up. Since `seen` holds distinct offsets, a smaller size means that some cell was left
    // unbound.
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
  // The position of a group is the numeric value of its IdGroup, so groups[1] lists the DllCommand
  // cells. Reordering that enum breaks the match.
  for (std::size_t group = 0; group < groups.size(); ++group) {
    for (uint32_t offset : groups[group]) {
      const CellEntry* entry = cellAt(offset);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->kind, CellKind::Id);
      EXPECT_EQ(static_cast<std::size_t>(entry->group), group);
      EXPECT_EQ(storedWord(offset), entry->value)
          << "identifier in the first four bytes, rest zero";
      ++listed;
    }
  }
  // The loop sees just the offsets that are listed; this total brings in ID cells that no group
  // mentions.
  EXPECT_EQ(listed, static_cast<std::size_t>(
                        std::count_if(kCells.begin(), kCells.end(),
                                      [](const CellEntry& s) { return s.kind == CellKind::Id; })));
}

// Each const cell is checked by the item it points at in the image's const
// section, not by its offset.
TEST_F(AppImageTest, ConstCellsNameTheirItems) {
  const auto& consts = *image_->constSection().data;
  // An unbound const cell holds an offset into the const section, so it can index `consts`
  // directly. After binding it would be an address.
  auto offsetOf = [&](Cell cell) { return static_cast<uint32_t>(storedWord(codeOffset(cell))); };
  auto textAt = [&](uint32_t offset) {
    return std::string(reinterpret_cast<const char*>(consts.data()) + offset);
  };
  // ASSERT_TRUE needs a function returning void, so a failed conversion is recorded with
  // EXPECT_TRUE and yields an empty string.
  auto utf8At = [&](uint32_t offset) {
    auto utf8 = platform::gbkToUtf8(textAt(offset));
    EXPECT_TRUE(utf8.ok()) << "const offset " << offset;
    return utf8.ok() ? *utf8 : std::string();
  };
  auto wordAt = [&](uint32_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, consts.data() + offset, sizeof word);
    return word;
  };
  auto realAt = [&](uint32_t offset) {
    double real = 0;
    std::memcpy(&real, consts.data() + offset, sizeof real);
    return real;
  };
  for (const CellEntry& entry : kCells) {
    if (entry.kind != CellKind::Const) continue;
    // Stops the test before a lambda reads past the section. The cell is printed as a number
    // because an enum class has no stream output.
    ASSERT_LT(offsetOf(entry.cell), consts.size()) << static_cast<int>(entry.cell);
    if (entry.appendedText != nullptr) {
      EXPECT_GE(offsetOf(entry.cell), program_const::kGivenSize)
          << "appended after the given items";
      EXPECT_EQ(utf8At(offsetOf(entry.cell)), entry.appendedText);
    }
  }

  struct Text {
    Cell cell;
    const char* utf8;
  };
  // Expected texts are in UTF-8, while the given constants are spelled as GBK bytes, so a mistyped
  // byte or a shifted offset shows up here.
  const Text texts[] = {
      {Cell::ConstEmpty, ""},
      {Cell::ConstHistory, "History"},
      {Cell::ConstAllFiles, "*.*"},
      {Cell::ConstMebibyteSuffix, "M"},
      {Cell::ConstTotalLabel, "文件总大小:"},
      {Cell::ConstTilde, "~"},
      {Cell::ConstCloseParen, ")"},
      {Cell::ConstOpenParen, "("},
      {Cell::ConstKeepLabel, "保留文件大小:"},
      {Cell::ConstDeleteLabel, "待删除大小:"},
      {Cell::ConstWarningTitle, "警告"},
      {Cell::ConstNameMismatch, "文件名不匹配，禁止拖入！"},
      {Cell::ConstDot, "."},
      {Cell::ConstQuote, "\""},
      {Cell::ConstQuoteEscape, "#引号"},
      {Cell::ConstNoticeTitle, "提示"},
      {Cell::ConstDropFolderFirst, "请先在上方原文件框中拖入指定文件夹"},
      {Cell::ConstConfirmDelete, "此操作不可逆，确认删除？"},
      {Cell::ConstDone, "处理完毕！"},
      {Cell::ConstSeparator, "/"},
  };
  for (const Text& text : texts) {
    SCOPED_TRACE(text.utf8);
    EXPECT_EQ(utf8At(offsetOf(text.cell)), text.utf8);
  }
  EXPECT_EQ(realAt(offsetOf(Cell::ConstReal1024)), 1024.0);
  // The empty array's template: one dimension of 0 elements.
  EXPECT_EQ(wordAt(offsetOf(Cell::ConstArrayTemplate)), 1u);
  EXPECT_EQ(wordAt(offsetOf(Cell::ConstArrayTemplate) + 4), 0u);
}

TEST_F(AppImageTest, RoutineCellsHoldTheRoutinesAndBindingsNameThem) {
  // The entry word names the cell that holds the routine's address, not the routine itself.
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
    // std::get throws if the unit is not a Control, which also fails the test.
    const auto& events = std::get<Control>(unit->body).events;
    ASSERT_EQ(events.size(), 1u) << std::hex << binding.unit;
    EXPECT_EQ(events[0].event, binding.event);
    // A handler is the code offset of a routine cell: with 8-byte cells, Deletion is cell 5 and
    // gives 40.
    EXPECT_EQ(events[0].handler, codeOffset(binding.routine));
  }
  const UnitRecord* clear = definition->find(QM_UNIT_MENU_CLEAR);
  ASSERT_NE(clear, nullptr);
  // A menu item has one signed handler field instead of an event list, hence the cast.
  EXPECT_EQ(std::get<MenuItem>(clear->body).selectionHandler,
            static_cast<int32_t>(codeOffset(Cell::ClearLists)));
}

}  // namespace
}  // namespace qm::app
