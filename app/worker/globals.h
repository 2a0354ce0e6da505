// The program's four globals, in var memory (pointer-sized cells):
//   droppedPath   0   text value or null: the last path dropped on the source list;
//                     null also after a drop whose path has no form in the
//                     runtime's code page
//   sizeTotal     8   64-bit running kilobyte sum
//   groupKey     16   text value or null: group key of the name being classified
//   groupCounter 24   32-bit integer: 1 plus the files recorded in the group
// Var memory starts zeroed, so a program that never took a drop holds nulls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/text/text.h"

namespace qm::app {

// The text a text global holds, without taking it (empty for null).
std::string_view droppedPath();
const char* droppedPathData();
// Stores a copy of `path` (null for none), releasing the previous value.
void setDroppedPath(const std::optional<std::string>& path);

std::string_view groupKey();
// Stores `key`, releasing the previous value.
void setGroupKey(Text key);

int64_t sizeTotal();
void setSizeTotal(int64_t kilobytes);
void addToSizeTotal(int64_t kilobytes);

int32_t groupCounter();
void setGroupCounter(int32_t value);

// Releases the two text globals (the exit clean-up).
void releaseTextGlobals();

}  // namespace qm::app
