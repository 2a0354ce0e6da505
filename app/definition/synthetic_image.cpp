/*
 * Builds the contents of a whole program image in memory for tests, using this program's real
 * tables, constants and window but a code section that is zeros apart from the fields written
 * here. syntheticImage() prepares the form, then writes 32-bit fields into the code and notes
 * where each lies: slot, const, var and code fields as fix-up words, ID fields in idGroups. The
 * sections are put together last, when code and fix-ups are complete. The field ranges must not
 * overlap, since put32 overwrites whatever is there.
 */
#include "app/definition/synthetic_image.h"

#include <array>
#include <utility>

#include "app/definition/program_constants.h"
#include "app/definition/program_libraries.h"
#include "app/definition/program_window.h"
#include "image/byte_writer.h"
#include "app/definition/program_ids.h"
#include "runtime/runtime_abi.h"

namespace qm::testing {

namespace fmt = image_format;

namespace {

// Gives five of the seven offsets; openFolder and toggleTrash stay 0, which does not matter
// because their menu items are removed before the form is written.
constexpr HandlerOffsets kHandlers{0x0280, 0x1B3C, 0x0410, 0x1F20, 0x0590};
constexpr uint32_t kCaptionFiveLonger = 14;

// Slot offsets of the slot cells, in code order, from code offset 0x2801.
constexpr uint32_t kSlotCellsAt = 0x2801;
// A cell is two bytes and then its four-byte field, so the first field lies at 0x2803 and the next
// at 0x2809.
constexpr uint32_t kSlotCellStride = 6;
constexpr uint32_t kSlotOrder[] = {0x24, 0x28, 0x2C, 0x30, 0x20, 0x14, 0x08,
                                   0x0C, 0x10, 0x18, 0x00, 0x04, 0x1C};
// Where the const, var and code fields and the ID fields lie, 8 bytes apart.
constexpr uint32_t kConstFieldsAt = 0x0010;
// The 85 const fields end at 0x02B8, the 35 var fields at 0x0518 and the 3 code fields at 0x0618,
// each before the next range starts; a larger count has to keep within these gaps.
constexpr uint32_t kVarFieldsAt = 0x0400;
constexpr uint32_t kCodeFieldsAt = 0x0600;
constexpr uint32_t kIdFieldsAt = 0x0800;
constexpr uint32_t kFieldStride = 8;
constexpr uint32_t kSubroutines[] = {0x21BF, 0x2215, 0x27A2};

// (value, fields) runs of each ID group.
using Runs = std::vector<std::pair<uint32_t, int>>;
// The drop object's type code must stay the last run of the last group, because syntheticImage()
// finds that field by its position and moves it.
const std::array<Runs, fmt::kIdGroupCount> kIdRuns = {
    Runs{{QM_WINDOW_ID, 58},
         {QM_UNIT_LIST_SOURCE, 19},
         {QM_UNIT_LIST_DELETE, 13},
         {QM_UNIT_LIST_KEEP, 10},
         {QM_UNIT_WINDOW, 6},
         {QM_UNIT_BUTTON_DELETE, 4},
         {QM_UNIT_MENU_CLEAR, 2},
         {QM_UNIT_DROP_OBJECT, 2},
         {QM_UNIT_MENU_OPTIONS, 1}},
    Runs{{0, 2}, {1, 1}, {2, 1}, {3, 1}},
    Runs{{QM_LIB_ETHREAD, 5}, {QM_LIB_EDROPTARGET, 1}},
    Runs{{QM_TYPE_LIST_BOX, 39},
         {QM_TYPE_MENU_ITEM, 1},
         {QM_TYPE_WINDOW, 1},
         {QM_TYPE_DROP_OBJECT, 1}},
};

// Does not check the range: at + 4 must not exceed the size of the code.
void put32(std::vector<std::byte>& code, uint32_t at, uint32_t value) {
  ByteWriter word;
  word.u32(value);
  std::copy(word.bytes().begin(), word.bytes().end(), code.begin() + at);
}

}  // namespace

ImageContents syntheticImage() {
  ImageContents contents;
  contents.entryCodeOffset = kSyntheticEntry;
  contents.dllCommands = programDllCommands();
  contents.libraries = programSupportLibraries();

  const ConstSectionBuilder constants;
  WindowDefinition window = programWindowDefinition(kHandlers);
  // 14 characters are five more than "Quillmark", which makes the form 0x6FE bytes long once the
  // two items are gone.
  std::get<WindowData>(std::get<Control>(window.units[0].body).kindData).caption =
      std::string(kCaptionFiveLonger, 'Q');
  // The original's window has neither the folder item nor the trash item in
  // its menu.
  std::erase_if(window.units, [](const UnitRecord& unit) {
    return unit.id == QM_UNIT_MENU_OPEN_FOLDER || unit.id == QM_UNIT_MENU_TRASH;
  });
  auto form = writeWindowDefinition(window);

  std::vector<std::byte> code(kSyntheticCodeSize);
  std::vector<uint32_t> words;
  for (size_t k = 0; k < std::size(kSlotOrder); ++k) {
    const uint32_t field = kSlotCellsAt + static_cast<uint32_t>(k) * kSlotCellStride + 2;
    put32(code, field, kSlotOrder[k]);
    words.push_back(fmt::fixupWord(fmt::FixupKind::kSlot, field));
  }
  const auto items = program_const::givenItems();
  for (uint32_t i = 0; i < 85; ++i) {
    const uint32_t field = kConstFieldsAt + i * kFieldStride;
    // Starts again at the first item when the items run out, so each field holds the offset at
    // which some item begins.
    put32(code, field, items[i % items.size()].offset);
    words.push_back(fmt::fixupWord(fmt::FixupKind::kConst, field));
  }
  for (uint32_t i = 0; i < 35; ++i) {
    const uint32_t field = kVarFieldsAt + i * kFieldStride;
    // Gives the offsets 0, 4, 8 and 12 in turn, which stay inside the var section's 0x10 bytes.
    put32(code, field, 4 * (i % 4));
    words.push_back(fmt::fixupWord(fmt::FixupKind::kVar, field));
  }
  for (uint32_t i = 0; i < std::size(kSubroutines); ++i) {
    const uint32_t field = kCodeFieldsAt + i * kFieldStride;
    put32(code, field, kSubroutines[i]);
    words.push_back(fmt::fixupWord(fmt::FixupKind::kCode, field));
  }
  // Stored out of offset order, as an assembler leaves them.
  std::vector<uint32_t> unsorted;
  // There are 13 + 85 + 35 + 3 = 136 words, and 37 shares no factor with 136, so the steps 0, 37,
  // 74, 111, 12 and so on reach each word once. If the total became a multiple of 37, words would
  // be repeated and others lost.
  for (size_t i = 0; i < words.size(); ++i) unsorted.push_back(words[(i * 37) % words.size()]);

  uint32_t idField = kIdFieldsAt;
  for (size_t group = 0; group < kIdRuns.size(); ++group) {
    for (const auto& [value, count] : kIdRuns[group]) {
      for (int i = 0; i < count; ++i) {
        put32(code, idField, value);
        // ID fields are listed by group here and get no fix-up word.
        contents.idGroups.fields[group].push_back(idField);
        idField += kFieldStride;
      }
    }
  }
  // The last type code field, the drop object's, lies where the drop-target
  // registration names it.
  uint32_t& last = contents.idGroups.fields.back().back();
  // Clears the old place first, so the type code is not left behind at an offset that no group
  // lists any more.
  put32(code, last, 0);
  last = kSyntheticLastIdField;
  put32(code, last, QM_TYPE_DROP_OBJECT);
  contents.idGroups.declaredSize = 0x2AC;

  // The var section has a size but no data, and only the code section carries fix-up words.
  contents.sections = {
      {fmt::kConstName, fmt::kFlagsData, constants.size(), constants.bytes(), {}},
      {fmt::kFormName, fmt::kFlagsData, static_cast<uint32_t>(form->size()), *form, {}},
      {fmt::kHelpName, fmt::kFlagsData, 0x38, std::vector<std::byte>(0x38), {}},
      {fmt::kCodeName, fmt::kFlagsCode, kSyntheticCodeSize, code, unsorted},
      {fmt::kVarName, fmt::kFlagsProvided, 0x10, std::nullopt, {}},
  };
  contents.blockSize = 0x4000;
  return contents;
}

}  // namespace qm::testing
