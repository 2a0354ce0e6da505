/*
 * Builds a complete program image in memory for tests, with routines supplied by the caller in
 * place of compiled code. syntheticImage lays out a code section of address cells, adds the form
 * written from window() and the remaining sections, and has writeImage join them. The form's
 * events name routines by constants, and the code section holds the matching addresses. Those are
 * addresses in the current process, so an image is of use only in the process that built it.
 */
#include "kernel/synthetic_program.h"

#include <cstring>

#include "image/byte_writer.h"
#include "image/window_definition.h"

namespace qm::kernel::testing {
namespace {

namespace fmt = image_format;

// The header word 0x24 leads to the chain; the code section's header is the
// one named by header word 0x4C.
uint32_t wordAt(const std::byte* image, uint32_t offset) {
  // Copied rather than read through a cast pointer, so the offset need not be aligned for a 32-bit
  // word.
  uint32_t word = 0;
  std::memcpy(&word, image + offset, sizeof word);
  return word;
}

Control control(int32_t left, int32_t top, int32_t width, int32_t height, KindData data,
                uint32_t cursor = form_format::kCursorDefault, bool shown = true) {
  Control unit;
  unit.left = left;
  unit.top = top;
  unit.width = width;
  unit.height = height;
  unit.pointerData = cursorPointerData(cursor);
  unit.flags = shown ? form_format::kFlagShown : 0;
  unit.kindData = std::move(data);
  return unit;
}

ListBoxData listData(uint32_t text, uint32_t back) {
  ListBoxData data{};
  // The two parameters land in words 5 and 6; the other words are the same for all three list
  // boxes of the window.
  data.words = {3, 5, 0, 0, 3, text, back, 0, 0xFFFFFFFFu};
  return data;
}

// The window the tests run against. Each events entry pairs an event number with the routine to
// call, as {0, kButtonRoutine} does for the button, so a change here has to agree with the routine
// cells in syntheticImage.
WindowDefinition window() {
  WindowDefinition definition;
  definition.windowId = QM_WINDOW_ID;
  Control own = control(50, 50, 691, 547, WindowData{{6, 2, 1}, "Quillmark"});
  own.events = {{0, kStartUpRoutine}};
  definition.units.push_back({QM_UNIT_WINDOW, QM_TYPE_WINDOW, "", "", own});
  definition.units.push_back({QM_UNIT_MENU_OPTIONS, QM_TYPE_MENU_ITEM, "", "",
                              MenuItem{0, form_format::kMenuStateHidden, "\xD1\xA1\xCF\xEE", -1}});
  definition.units.push_back({QM_UNIT_MENU_CLEAR, QM_TYPE_MENU_ITEM, "", "",
                              MenuItem{1, 0, "\xC7\xE5\xBF\xD5", kClearRoutine}});
  // The three labels share their seven words and differ only in place and text.
  auto label = [](int32_t left, int32_t top, int32_t width, int32_t height, const char* text) {
    return control(left, top, width, height, LabelData{{1, 0, 0, 0, 1, 0, 0}, text});
  };
  // "▼保留文件", "▼待删除文件" in GBK; the source label's text is ASCII.
  definition.units.push_back({QM_UNIT_LABEL_KEEP, QM_TYPE_TRANSPARENT_LABEL, "keepLabel", "",
                              label(8, 305, 80, 14, "\xA8\x8B\xB1\xA3\xC1\xF4\xCE\xC4\xBC\xFE")});
  definition.units.push_back(
      {QM_UNIT_LABEL_DELETE, QM_TYPE_TRANSPARENT_LABEL, "deleteLabel", "",
       label(336, -4, 80, 24, "\xA8\x8B\xB4\xFD\xC9\xBE\xB3\xFD\xCE\xC4\xBC\xFE")});
  definition.units.push_back({QM_UNIT_LABEL_SOURCE, QM_TYPE_TRANSPARENT_LABEL, "sourceLabel", "",
                              label(10, -3, 318, 24, "source (drop \"History\" here)")});
  Control button = control(5, 483, 672, 32, ButtonData{{1, 0, 1, 1, 0, 0}, "\xC9\xBE\xB3\xFD"});
  // Added with |= because control() has already set the shown flag, which a plain assignment would
  // lose.
  button.flags |= 0x4;
  button.events = {{0, kButtonRoutine}};
  definition.units.push_back({QM_UNIT_BUTTON_DELETE, QM_TYPE_BUTTON, "button", "", button});
  definition.units.push_back({QM_UNIT_LIST_KEEP, QM_TYPE_LIST_BOX, "keep", "",
                              control(7, 321, 669, 158, listData(0x0000FF00, 0x00000000),
                                      form_format::kCursorHand)});
  definition.units.push_back({QM_UNIT_LIST_DELETE, QM_TYPE_LIST_BOX, "delete", "",
                              control(337, 20, 341, 280, listData(0x000000FF, 0x00ECECEC),
                                      form_format::kCursorHand)});
  Control source = control(8, 21, 316, 280, listData(0x00FF0000, 0x00ECECEC),
                           form_format::kCursorHand);
  source.events = {{-5, kContextMenuRoutine}};
  definition.units.push_back({QM_UNIT_LIST_SOURCE, QM_TYPE_LIST_BOX, "source", "", source});
  // The only unit created with shown false, so its flags are 0; it still carries an event.
  Control drop = control(232, 112, 26, 26, NoKindData{}, form_format::kCursorDefault, false);
  drop.events = {{3, kDropRoutine}};
  definition.units.push_back({QM_UNIT_DROP_OBJECT, QM_TYPE_DROP_OBJECT, "drop", "", drop});
  return definition;
}

}  // namespace

// Takes two steps: the image header gives the offset of the code section's header, and that header
// gives the offset of the data. Both offsets count from the start of the image, and the result
// points into it, so it is valid only as long as the image is.
const std::byte* codeDataOf(const std::byte* image) {
  uint32_t header = wordAt(image, offsetof(fmt::ImageHeader, codeSection));
  return image + wordAt(image, header + offsetof(fmt::SectionHeader, dataOffset));
}

std::vector<std::byte> syntheticImage(const SyntheticRoutines& routines,
                                      const SyntheticOptions& options) {
  ImageContents contents;
  contents.entryCodeOffset = kEntryRoutine;
  // The kernel comes first, since the support loader skips entry 0. The major version asked of
  // EThread is an option, so a test can request one that the module does not have.
  contents.libraries = {
      {"krnln", "d09f2340818511d396f6aaf844c7e325", 5, 7, "kernel"},
      {"edroptarget", "{9DA96BF9CEBD45c5BFCF94CBE61671F5}", 2, 0, "drop"},
      {"iext", "27bb20fdd3e145e4bee3db39ddd6e64c", 2, 0, "labels"},
      {"EThread", "5F99C1642A2F4e03850721B4F5D7C3F8", options.threadLibraryMajor, 0, "threads"},
  };
  ByteWriter constData;
  constData.cstring("");

  constexpr uint32_t cell = sizeof(uintptr_t);
  // The section holds no instructions, only pointer-sized cells: the routines from offset 0 and
  // the slots from kFirstSlotCell.
  std::vector<std::byte> code(kFirstSlotCell + QM_SLOT_COUNT * cell);
  auto put = [&code](uint32_t at, uintptr_t value) { std::memcpy(&code[at], &value, sizeof value); };
  // The order here decides which routine an offset leads to: with eight-byte cells, entry is at 0,
  // startUp at 8 and button at 16.
  const qm_routine cells[] = {routines.entry,       routines.startUp, routines.button,
                              routines.contextMenu, routines.drop,    routines.clear};
  for (uint32_t index = 0; index < std::size(cells); ++index)
    put(index * cell, reinterpret_cast<uintptr_t>(cells[index]));
  std::vector<uint32_t> fixups;
  for (uint32_t slot = 0; slot < QM_SLOT_COUNT * 4; slot += 4) {
    // Slot offsets step by 4 and their cells by 8, so slot 12 is placed at kFirstSlotCell + 24.
    // The cell is filled with the slot's offset, and the fixup word records that a slot reference
    // stands there.
    put(kFirstSlotCell + slot * 2, slot);
    fixups.push_back(fmt::fixupWord(fmt::FixupKind::kSlot, kFirstSlotCell + slot * 2));
  }

  auto form = writeWindowDefinition(window());
  contents.sections.push_back({fmt::kConstName, fmt::kFlagsData,
                               static_cast<uint32_t>(constData.size()), constData.bytes(), {}});
  contents.sections.push_back(
      {fmt::kFormName, fmt::kFlagsData, static_cast<uint32_t>(form->size()), *form, {}});
  contents.sections.push_back(
      {fmt::kHelpName, fmt::kFlagsData, 0x38, std::vector<std::byte>(0x38), {}});
  // The only section that comes with fixups; the others pass an empty list.
  contents.sections.push_back(
      {fmt::kCodeName, fmt::kFlagsCode, static_cast<uint32_t>(code.size()), code, fixups});
  // Has a size but no bytes, unlike the help section, which stores its zeros in the image.
  contents.sections.push_back({fmt::kVarName, fmt::kFlagsProvided, 0x20, std::nullopt, {}});
  return std::move(*writeImage(contents));
}

}  // namespace qm::kernel::testing
