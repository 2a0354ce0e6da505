/*
 * Builds the sample window and sample image that the tests write, parse and damage, and reads or
 * patches single little-endian fields in a block. sampleContents() embeds the written form of
 * sampleWindowDefinition() as its form section, so a test can parse the window back out of the
 * image and compare. Code cells scale with the field width, while identifier fields stay 32 bits
 * wide.
 */
#include "image/testing/test_image.h"

#include "image/byte_writer.h"
#include "runtime/runtime_abi.h"

namespace qm::testing {

namespace fmt = image_format;

WindowDefinition sampleWindowDefinition() {
  WindowDefinition definition;
  definition.windowId = kSampleWindow;
  definition.openWord08 = 0x025D5650;
  definition.openWord10 = 0x19010004;

  Control window;
  window.left = 50;
  window.top = 50;
  window.width = 300;
  window.height = 200;
  window.pointerData = cursorPointerData(form_format::kCursorDefault);
  window.events = {{QM_EVENT_WINDOW_START_UP, 0x20}};
  window.kindData = WindowData{{6, 2, 1}, "Sample"};
  definition.units.push_back({kSampleWindowUnit, QM_TYPE_WINDOW, "", "", window});
  // The menu and its item differ in level (0 and 1), and the handler of -1 keeps the signed field
  // covered.
  definition.units.push_back({kSampleMenu, QM_TYPE_MENU_ITEM, "", "",
                              MenuItem{0, form_format::kMenuStateHidden, "Menu", -1}});
  definition.units.push_back(
      {kSampleMenuItem, QM_TYPE_MENU_ITEM, "", "", MenuItem{1, 0, "Clear", 0x28}});

  Control list;
  list.left = 8;
  // The one negative coordinate in the sample, so a round trip also covers signed geometry.
  list.top = -3;
  list.width = 100;
  list.height = 80;
  list.pointerData = cursorPointerData(form_format::kCursorHand);
  list.events = {{QM_EVENT_RIGHT_RELEASE, 0x30}};
  list.kindData = ListBoxData{{3, 5, 0, 0, 3, 0x00FF0000, 0x00ECECEC, 0, 0xFFFFFFFF}};
  definition.units.push_back({kSampleList, QM_TYPE_LIST_BOX, "List1", "", list});
  return definition;
}

ImageContents sampleContents(FieldWidth width) {
  const uint32_t w = bytesOf(width);
  ImageContents contents;
  contents.entryCodeOffset = kSampleEntry;
  contents.dllCommands = {{kSampleDllName, kSampleFunctionName}, {kSampleDllName, kSampleDllName}};
  contents.libraries = {{"krnln", "d09f2340818511d396f6aaf844c7e325", 5, 7, "Kernel"},
                        {"edroptarget", "{9DA96BF9CEBD45c5BFCF94CBE61671F5}", 2, 0, "Drop"}};

  // The empty text takes offset 0, "user32" with its NUL offsets 1 to 7 and "PeekMessageA" 8 to
  // 20; three zeros bring the section to 0x18 bytes. kSampleDllName and kSampleFunctionName depend
  // on this order.
  ByteWriter constData;
  constData.cstring("");
  constData.cstring("user32");
  constData.cstring("PeekMessageA");
  constData.zeros(3);

  auto form = writeWindowDefinition(sampleWindowDefinition());

  // Code cells: fix-up fields at 0x00 (slot 0x0C), 0x08 (const 0x08),
  // 0x10 (entry cell, kind 3 to code 0x10), 0x18 (var 0x04), written unsorted;
  // ID fields at 0x20.., identifier values after them.
  std::vector<std::byte> codeBytes(0x40);
  // Cells lie at multiples of the width: cell 3 is at 0x18 for 8-byte fields and at 0x0C for
  // 4-byte ones.
  auto putCell = [&](uint32_t at, uint64_t value) { putField(codeBytes, at, value, width); };
  putCell(0, QM_SLOT_KERNEL_COMMAND);
  putCell(1 * w, 0x08);
  putCell(2 * w, 2 * w);
  putCell(3 * w, 0x04);
  putU32(codeBytes, 4 * w, kSampleWindow);
  putU32(codeBytes, 4 * w + 4, 1);
  putU32(codeBytes, 4 * w + 8, 1);
  putU32(codeBytes, 4 * w + 12, QM_TYPE_LIST_BOX);

  contents.sections.push_back({fmt::kConstName,
                               fmt::kFlagsData,
                               static_cast<uint32_t>(constData.size()),
                               constData.bytes(),
                               {}});
  contents.sections.push_back(
      {fmt::kFormName, fmt::kFlagsData, static_cast<uint32_t>(form->size()), *form, {}});
  contents.sections.push_back(
      {fmt::kHelpName, fmt::kFlagsData, 0x38, std::vector<std::byte>(0x38), {}});
  contents.sections.push_back(
      {fmt::kCodeName,
       fmt::kFlagsCode,
       static_cast<uint32_t>(codeBytes.size()),
       codeBytes,
       {fmt::fixupWord(fmt::FixupKind::kVar, 3 * w), fmt::fixupWord(fmt::FixupKind::kSlot, 0),
        fmt::fixupWord(fmt::FixupKind::kCode, 2 * w),
        fmt::fixupWord(fmt::FixupKind::kConst, 1 * w)}});
  // No stored bytes, only 0x20 bytes of memory that the loader provides.
  contents.sections.push_back({fmt::kVarName, fmt::kFlagsProvided, 0x20, std::nullopt, {}});
  // One field per group, directly after the four cells: 0x20, 0x24, 0x28 and 0x2C at 8-byte width.
  contents.idGroups.fields = {std::vector<uint32_t>{4 * w}, {4 * w + 4}, {4 * w + 8}, {4 * w + 12}};
  contents.blockSize = 0x1000;
  return contents;
}

uint32_t getU32(const std::vector<std::byte>& bytes, uint64_t offset) {
  return static_cast<uint32_t>(getField(bytes, offset, FieldWidth::k32Bit));
}

void putU32(std::vector<std::byte>& bytes, uint64_t offset, uint32_t value) {
  putField(bytes, offset, value, FieldWidth::k32Bit);
}

// Goes from the highest byte down, so the byte at `offset` ends up lowest. at() throws when the
// field runs past the block.
uint64_t getField(const std::vector<std::byte>& bytes, uint64_t offset, FieldWidth width) {
  uint64_t value = 0;
  for (uint32_t i = bytesOf(width); i-- > 0;)
    value = (value << 8) | std::to_integer<uint64_t>(bytes.at(offset + i));
  return value;
}

// Stores the lowest byte first. With a 4-byte width the upper half of `value` is dropped.
void putField(std::vector<std::byte>& bytes, uint64_t offset, uint64_t value, FieldWidth width) {
  for (uint32_t i = 0; i < bytesOf(width); ++i)
    bytes.at(offset + i) = std::byte{static_cast<uint8_t>(value >> (8 * i))};
}

}  // namespace qm::testing
