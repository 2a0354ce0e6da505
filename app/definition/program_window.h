// This program's window definition: the main window, its menu and its
// controls, as the form section stores them. Texts are GBK bytes.
#pragma once

#include <cstdint>

#include "image/window_definition.h"

namespace qm {

// Code offsets of the routine cells that the window's events call.
struct HandlerOffsets {
  uint32_t windowStartUp = 0;  // the window's start-up event
  uint32_t deletion = 0;       // the delete button's activation
  uint32_t contextMenu = 0;    // the source list's right release
  uint32_t drop = 0;           // the drop object's drop event
  uint32_t clear = 0;          // selection of the menu item "清空"
  uint32_t openFolder = 0;     // selection of the menu item "打开文件夹…"
  uint32_t toggleTrash = 0;    // selection of the check item "删除到回收站"
};

WindowDefinition programWindowDefinition(const HandlerOffsets& handlers);

}  // namespace qm
