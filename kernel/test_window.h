// Test support: a window like the program's own, built by hand, and a code
// section of routine cells that name test functions.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "kernel/program.h"
#include "kernel/window_description.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel::testing {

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

// The program's window: its units, rectangles, colours, cursors and bindings.
// Menu and button captions are GB18030; the label texts are ASCII.
inline WindowDescription testWindow() {
  WindowDescription window;
  UnitDescription own;
  own.id = QM_UNIT_WINDOW;
  own.type = QM_TYPE_WINDOW;
  own.rect = {50, 50, 691, 547};
  own.text = "Quillmark";
  own.events = {{0, kStartUpCell}};
  window.units.push_back(own);

  UnitDescription options;
  options.id = QM_UNIT_MENU_OPTIONS;
  options.type = QM_TYPE_MENU_ITEM;
  options.text = "\xD1\xA1\xCF\xEE";  // 选项
  options.menuLevel = 0;
  options.menuHidden = true;
  window.units.push_back(options);

  UnitDescription clear;
  clear.id = QM_UNIT_MENU_CLEAR;
  clear.type = QM_TYPE_MENU_ITEM;
  clear.text = "\xC7\xE5\xBF\xD5";  // 清空
  clear.menuLevel = 1;
  clear.menuHandler = kClearCell;
  window.units.push_back(clear);

  auto label = [](uint32_t id, Rect rect, std::string text) {
    UnitDescription unit;
    unit.id = id;
    unit.type = QM_TYPE_TRANSPARENT_LABEL;
    unit.rect = rect;
    unit.text = std::move(text);
    return unit;
  };
  window.units.push_back(label(QM_UNIT_LABEL_KEEP, {8, 305, 80, 14}, "keep"));
  window.units.push_back(label(QM_UNIT_LABEL_DELETE, {336, -4, 80, 24}, "delete"));
  window.units.push_back(label(QM_UNIT_LABEL_SOURCE, {10, -3, 318, 24}, "source"));

  UnitDescription button;
  button.id = QM_UNIT_BUTTON_DELETE;
  button.type = QM_TYPE_BUTTON;
  button.rect = {5, 483, 672, 32};
  button.text = "\xC9\xBE\xB3\xFD";  // 删除
  button.events = {{0, kButtonCell}};
  window.units.push_back(button);

  auto list = [](uint32_t id, Rect rect, uint32_t text, uint32_t back) {
    UnitDescription unit;
    unit.id = id;
    unit.type = QM_TYPE_LIST_BOX;
    unit.rect = rect;
    unit.cursor = kHandCursor;
    unit.textColour = text;
    unit.backColour = back;
    return unit;
  };
  window.units.push_back(list(QM_UNIT_LIST_KEEP, {7, 321, 669, 158}, 0x0000FF00, 0x00000000));
  window.units.push_back(list(QM_UNIT_LIST_DELETE, {337, 20, 341, 280}, 0x000000FF, 0x00ECECEC));
  UnitDescription source = list(QM_UNIT_LIST_SOURCE, {8, 21, 316, 280}, 0x00FF0000, 0x00ECECEC);
  source.events = {{-5, kContextMenuCell}};
  window.units.push_back(source);

  UnitDescription drop;
  drop.id = QM_UNIT_DROP_OBJECT;
  drop.type = QM_TYPE_DROP_OBJECT;
  drop.rect = {232, 112, 26, 26};
  drop.shown = false;
  drop.events = {{3, kDropCell}};
  window.units.push_back(drop);
  return window;
}

inline Program testProgram(TestCode& code) {
  Program program;
  program.window = testWindow();
  program.codeData = reinterpret_cast<const std::byte*>(code.cells.data());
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
