// Test support: a window of every unit kind the kernel and its support
// modules show, with identifiers of its own, and a code section of routine
// cells that name test functions. No program's identifiers appear here: the
// kernel reads them all from the image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/program_image.h"
#include "image/window_definition.h"
#include "kernel/core/program.h"
#include "kernel/core/window_description.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel::testing {

// The test window and its units.
enum : uint32_t {
  kWindow = 0x52000700u,
  kWindowUnit = 0x06000700u,
  kMenu = 0x26000710u,  // hidden top-level menu, popped up on demand
  kMenuItem = 0x26000711u,
  kBottomLabel = 0x16000720u,
  kRightLabel = 0x16000721u,
  kLeftLabel = 0x16000722u,
  kButton = 0x16000730u,
  kBottomList = 0x16000740u,
  kRightList = 0x16000741u,
  kLeftList = 0x16000742u,  // its right-release event is bound
  kDropObject = 0x16000750u,
};

// Indexes in the test library table (testLibraries()).
enum : uint32_t { kDropLibrary = 1, kInterfaceLibrary = 2, kThreadLibrary = 3 };

// Code offsets of the routine cells that the test window's events call.
struct TestHandlers {
  uint32_t startUp = 0;      // the window's event 0
  uint32_t button = 0;       // the button's event 0
  uint32_t contextMenu = 0;  // the left list's right release
  uint32_t drop = 0;         // the drop object's event 3
  uint32_t menuItem = 0;     // selection of the menu item
};

WindowDefinition testWindowDefinition(const TestHandlers& handlers);

// krnln, edroptarget, iext, EThread: the modules this build ships.
std::vector<SupportLibrary> testLibraries();

// Code offsets of the routine cells in TestCode.
enum : uint32_t {
  kStartUpCell = 0,
  kContextMenuCell = 8,
  kButtonCell = 16,
  kDropCell = 24,
  kClearCell = 32,
  kEntryCell = 40,
  kCellCount = 6
};

struct TestCode {
  std::array<uintptr_t, kCellCount> cells{};
  void set(uint32_t offset, qm_routine routine) {
    cells[offset / 8] = reinterpret_cast<uintptr_t>(routine);
  }
};

// The test window as the kernel builds it, its bindings naming the cells of
// TestCode.
WindowDescription testWindow();

// A bound program over TestCode: the test window, the test library table and
// four DLL commands.
Program testProgram(TestCode& code);

}  // namespace qm::kernel::testing
