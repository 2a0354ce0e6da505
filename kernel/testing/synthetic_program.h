// Test support: a complete program image, written with the image writer,
// whose routine cells name functions of the test. Its window is the test
// window (test_window.h); its routines do what a test asks through the slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/program_image.h"
#include "kernel/testing/test_window.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel::testing {

// Code offsets of the synthetic image's cells.
enum : uint32_t {
  kEntryRoutine = 0x00,
  kStartUpRoutine = 0x08,
  kButtonRoutine = 0x10,
  kContextMenuRoutine = 0x18,
  kDropRoutine = 0x20,
  kClearRoutine = 0x28,
  kFirstSlotCell = 0x30,  // then one cell per slot, slot offset order
};

struct SyntheticRoutines {
  qm_routine entry = nullptr;
  qm_routine startUp = nullptr;
  qm_routine button = nullptr;
  qm_routine contextMenu = nullptr;
  qm_routine drop = nullptr;
  qm_routine clear = nullptr;
};

struct SyntheticOptions {
  // The support-library table's EThread entry: its major version.
  uint32_t threadLibraryMajor = 2;
};

std::vector<std::byte> syntheticImage(const SyntheticRoutines& routines,
                                      const SyntheticOptions& options = {});

// After binding: the service of `slot` through the image's own slot cell.
template <class Slot>
Slot boundSlot(const std::byte* image, uint32_t slot);

// The code section's data in a written image.
const std::byte* codeDataOf(const std::byte* image);

template <class Slot>
Slot boundSlot(const std::byte* image, uint32_t slot) {
  uintptr_t cellAddress = 0;
  const std::byte* cell = codeDataOf(image) + kFirstSlotCell + slot * 2;
  std::memcpy(&cellAddress, cell, sizeof cellAddress);
  uintptr_t function = 0;
  std::memcpy(&function, reinterpret_cast<const void*>(cellAddress), sizeof function);
  return reinterpret_cast<Slot>(function);
}

}  // namespace qm::kernel::testing
