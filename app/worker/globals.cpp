/*
 * Keeps the program's shared state in var cells: two cells own heap texts, two hold plain numbers.
 * A text setter frees the text it replaces, so a view or pointer read earlier from that cell
 * dangles after the next set or the exit release. Nothing here locks; callers rely on the run
 * state letting one run work at a time.
 */
#include "app/worker/globals.h"

#include <cstring>

#include "app/bound_cells.h"

namespace qm::app {

namespace {

const char* textGlobal(Cell cell) { return reinterpret_cast<const char*>(loadVarWord(cell)); }

// Takes ownership of `value`, which the next replacement frees. The old text is freed first, so
// `value` must not be the pointer the cell already holds.
void replaceTextGlobal(Cell cell, char* value) {
  if (char* old = reinterpret_cast<char*>(loadVarWord(cell))) freeMemory(old);
  storeVarWord(cell, reinterpret_cast<uintptr_t>(value));
}

// The number globals, read and written whole (var cells may be unaligned).
template <class Number>
Number loadNumber(Cell cell) {
  Number value;
  std::memcpy(&value, varAddress(cell), sizeof value);
  return value;
}

template <class Number>
void storeNumber(Cell cell, Number value) {
  std::memcpy(varAddress(cell), &value, sizeof value);
}

// A string_view must not be built from a null pointer, so null reads as empty; only
// droppedPathData() still tells the two apart.
std::string_view viewOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

std::string_view droppedPath() { return viewOf(textGlobal(Cell::VarDroppedPath)); }

const char* droppedPathData() { return textGlobal(Cell::VarDroppedPath); }

void setDroppedPath(const std::optional<std::string>& path) {
  replaceTextGlobal(Cell::VarDroppedPath, path ? Text::copyOf(*path).release() : nullptr);
}

std::string_view groupKey() { return viewOf(textGlobal(Cell::VarGroupKey)); }

void setGroupKey(Text key) { replaceTextGlobal(Cell::VarGroupKey, key.release()); }

int64_t sizeTotal() { return loadNumber<int64_t>(Cell::VarSizeTotal); }

void setSizeTotal(int64_t kilobytes) { storeNumber(Cell::VarSizeTotal, kilobytes); }

void addToSizeTotal(int64_t kilobytes) { setSizeTotal(sizeTotal() + kilobytes); }

int32_t groupCounter() { return loadNumber<int32_t>(Cell::VarGroupCounter); }

void setGroupCounter(int32_t value) { storeNumber(Cell::VarGroupCounter, value); }

// Both cells end up null, so a second call frees nothing twice.
void releaseTextGlobals() {
  if (textGlobal(Cell::VarDroppedPath) != nullptr) replaceTextGlobal(Cell::VarDroppedPath, nullptr);
  if (textGlobal(Cell::VarGroupKey) != nullptr) replaceTextGlobal(Cell::VarGroupKey, nullptr);
}

}  // namespace qm::app
