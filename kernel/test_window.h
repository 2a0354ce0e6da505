// Test support: the program's own window and a code section of routine cells
// that name test functions.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "app/definition/program_window.h"
#include "kernel/image_binding.h"
#include "kernel/program.h"
#include "kernel/window_description.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel::testing {

// Code offsets of the routine cells in TestCode.
enum : uint32_t {
  // The offsets step by eight because TestCode::set divides them by 8 to find the array index: 16
  // gives cell 2.
  kStartUpCell = 0,
  kContextMenuCell = 8,
  kButtonCell = 16,
  kDropCell = 24,
  kClearCell = 32,
  kEntryCell = 40,
  // A count, not an offset: the highest offset, 40, is index 5, so six cells are needed. A new
  // cell must raise this too.
  kCellCount = 6
};

struct TestCode {
  // Value-initialised, so a cell reads as zero until set gives it a routine.
  std::array<uintptr_t, kCellCount> cells{};
  void set(uint32_t offset, qm_routine routine) {
    // The offset must be a multiple of 8 below 48, since operator[] does not check its index.
    cells[offset / 8] = reinterpret_cast<uintptr_t>(routine);
  }
};

// The program's own window, its bindings naming the cells of TestCode.
inline WindowDescription testWindow() {
  return windowDescriptionOf(programWindowDefinition(HandlerOffsets{.windowStartUp = kStartUpCell,
                                                                    .deletion = kButtonCell,
                                                                    .contextMenu = kContextMenuCell,
                                                                    .drop = kDropCell,
                                                                    .clear = kClearCell}));
}

inline Program testProgram(TestCode& code) {
  Program program;
  program.window = testWindow();
  // Points into the caller's array, so code must outlive the program, and a routine set afterwards
  // is still seen through this pointer.
  program.codeData = reinterpret_cast<const std::byte*>(code.cells.data());
  // The size is in bytes, not cells: with eight-byte addresses six cells make 48.
  program.codeSize = sizeof code.cells;
  program.entryCodeOffset = kEntryCell;
  program.libraries = {
      {"krnln", "d09f2340818511d396f6aaf844c7e325", 5, 7},
      {"edroptarget", "{9DA96BF9CEBD45c5BFCF94CBE61671F5}", 2, 0},
      {"iext", "27bb20fdd3e145e4bee3db39ddd6e64c", 2, 0},
      {"EThread", "5F99C1642A2F4e03850721B4F5D7C3F8", 2, 0},
  };
  program.dllCommands = {{"kernel32", "lstrcpynA"},
                         {"user32", "PeekMessageA"},
                         {"user32", "TranslateMessage"},
                         {"user32", "DispatchMessageA"}};
  return program;
}

}  // namespace qm::kernel::testing
