/*
 * Builds a complete program image in memory around routines given by the test, so that binding and
 * running can be tried without a program file. The routine addresses go into the first cells of
 * the code section and the slot cells follow, each with a fixup for the binding step. The window
 * comes from the shared test window definition, with its events pointed at the same cell offsets.
 * Reading goes the other way: codeDataOf follows the image's headers back to the code section, and
 * boundSlot in the header builds on it.
 */
#include "kernel/testing/synthetic_program.h"

#include <cstring>

#include "image/byte_writer.h"
#include "image/window_definition.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel::testing {
namespace {

namespace fmt = image_format;

// The header word 0x24 leads to the chain; the code section's header is the
// one named by header word 0x4C.
uint32_t wordAt(const std::byte* image, uint32_t offset) {
  uint32_t word = 0;
  // Copied rather than read through a cast pointer, so the offset needs no particular alignment.
  std::memcpy(&word, image + offset, sizeof word);
  return word;
}

// The test window, its bindings naming the synthetic routine cells.
WindowDefinition window() {
  return testWindowDefinition(TestHandlers{.startUp = kStartUpRoutine,
                                           .button = kButtonRoutine,
                                           .contextMenu = kContextMenuRoutine,
                                           .drop = kDropRoutine,
                                           .menuItem = kClearRoutine});
}

}  // namespace

const std::byte* codeDataOf(const std::byte* image) {
  // Two steps: the image header's word gives the offset of the code section's header, and that
  // header's word gives the offset of the data. Both count from the start of the image.
  uint32_t header = wordAt(image, offsetof(fmt::ImageHeader, codeSection));
  return image + wordAt(image, header + offsetof(fmt::SectionHeader, dataOffset));
}

std::vector<std::byte> syntheticImage(const SyntheticRoutines& routines,
                                      const SyntheticOptions& options) {
  ImageContents contents;
  contents.entryCodeOffset = kEntryRoutine;
  contents.libraries = testLibraries();
  // Only the EThread entry changes, which lets a test ask for another major version while the rest
  // of the table stays as shipped.
  for (SupportLibrary& library : contents.libraries) {
    if (library.fileName == "EThread") library.major = options.threadLibraryMajor;
  }
  ByteWriter constData;
  constData.cstring("");

  constexpr uint32_t cell = sizeof(uintptr_t);
  std::vector<std::byte> code(kFirstSlotCell + QM_SLOT_COUNT * cell);
  auto put = [&code](uint32_t at, uintptr_t value) {
    std::memcpy(&code[at], &value, sizeof value);
  };
  // The order must follow the routine offsets in the header, as the index alone sets the place:
  // contextMenu is index 3, so with eight-byte cells it lands at 0x18.
  const qm_routine cells[] = {routines.entry,       routines.startUp, routines.button,
                              routines.contextMenu, routines.drop,    routines.clear};
  for (uint32_t index = 0; index < std::size(cells); ++index)
    put(index * cell, reinterpret_cast<uintptr_t>(cells[index]));
  std::vector<uint32_t> fixups;
  for (uint32_t slot = 0; slot < QM_SLOT_COUNT * 4; slot += 4) {
    // Slot offsets step by 4 and cells by 8, hence the doubling: slot 8 lies at 0x30 + 0x10 =
    // 0x40. The cell first holds the slot offset, and its fixup marks it for binding, after which
    // boundSlot reads an address there.
    put(kFirstSlotCell + slot * 2, slot);
    fixups.push_back(fmt::fixupWord(fmt::FixupKind::kSlot, kFirstSlotCell + slot * 2));
  }

  auto form = writeWindowDefinition(window());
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
      {fmt::kCodeName, fmt::kFlagsCode, static_cast<uint32_t>(code.size()), code, fixups});
  // This section has a size but no data of its own, unlike the four before it.
  contents.sections.push_back({fmt::kVarName, fmt::kFlagsProvided, 0x20, std::nullopt, {}});
  return std::move(*writeImage(contents));
}

}  // namespace qm::kernel::testing
