// The application's view of its bound image: the cells of its code
// section (app/code_layout.h) and calls through the slot cells.
//
// Cells may lie at any byte address inside the image, so they are read with
// memcpy. Nothing here checks a result for failure: the runtime does not come
// back with a half-done call.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "app/code_layout.h"
#include "runtime/runtime_abi.h"

extern "C" {
// Defined by the generated image: the first byte of the code section's data.
extern unsigned char* const qm_app_code;
}

namespace qm::app {

// The bound value of a cell: an address for slot, const, var and subroutine
// cells, the function address for routine cells. Inline, as the cell helpers
// below: every call of the runtime goes through several of them.
inline uintptr_t cellValue(Cell cell) {
  uintptr_t word;
  std::memcpy(&word, qm_app_code + codeOffset(cell), sizeof word);
  return word;
}
// The identifier held by an ID cell.
inline uint32_t identifier(Cell cell) {
  uint32_t id;
  std::memcpy(&id, qm_app_code + codeOffset(cell), sizeof id);
  return id;
}

// A NUL-terminated text of the const section.
inline const char* constText(Cell cell) { return reinterpret_cast<const char*>(cellValue(cell)); }
double constReal(Cell cell);
// Bytes of a const item.
const unsigned char* constBytes(Cell cell);

// The address of a global in var memory.
inline void* varAddress(Cell cell) { return reinterpret_cast<void*>(cellValue(cell)); }
inline uintptr_t loadVarWord(Cell cell) {
  uintptr_t word;
  std::memcpy(&word, varAddress(cell), sizeof word);
  return word;
}
inline void storeVarWord(Cell cell, uintptr_t value) {
  std::memcpy(varAddress(cell), &value, sizeof value);
}

// ---- Argument cells ----------------------------------------------------
inline qm_cell valueCell(uint64_t value, uint32_t tag) {
  return qm_cell{static_cast<uint32_t>(value & 0xFFFFFFFFu), static_cast<uint32_t>(value >> 32),
                 tag};
}
inline qm_cell integerArg(int64_t value) {
  return valueCell(static_cast<uint64_t>(value), QM_TAG_INTEGER);
}
qm_cell realArg(double value);
inline qm_cell logicalArg(bool value) { return valueCell(value ? 1 : 0, QM_TAG_LOGICAL); }
inline qm_cell addressArg(uint32_t tag, const void* address) {
  return valueCell(reinterpret_cast<uintptr_t>(address), tag);
}
// A text argument: a null text travels as the const empty text.
inline qm_cell textArg(const char* text) {
  return addressArg(QM_TAG_TEXT, text != nullptr ? text : constText(Cell::ConstEmpty));
}
inline qm_cell omittedArg() { return qm_cell{0, 0, QM_TAG_OMITTED}; }
// The unit reference of this window's unit `unit` of kind `type`.
inline qm_cell unitArg(Cell unit, Cell type) {
  return qm_cell{identifier(Cell::IdWindow), identifier(unit), identifier(type)};
}
// A subroutine pointer: the address that a subroutine cell holds.
qm_cell subroutineArg(Cell subroutine);

// Where in the program a call is made, for the run-time error report: the
// routine's number and the position of the call inside it.
struct CodePlace {
  uint32_t routine;
  uint32_t position;
};

// ---- Slots -------------------------------------------------------------
QM_NORETURN void raiseRuntimeError(uint32_t code, uint32_t routine, uint32_t position);
// A call with another word count than the function takes is run-time error
// 6, reported at `place`.
uint64_t dllCommand(Cell number, CodePlace place, std::initializer_list<uintptr_t> words);
uint64_t libraryCommand(Cell library, uint32_t offset, std::initializer_list<qm_cell> args);
// A slot cell holds the address of the slot table's cell, which holds the
// service's address.
template <class Fn>
Fn slot(Cell cell) {
  uintptr_t service;
  std::memcpy(&service, reinterpret_cast<const void*>(cellValue(cell)), sizeof service);
  Fn fn;
  static_assert(sizeof fn == sizeof service);
  std::memcpy(&fn, &service, sizeof fn);
  return fn;
}

// Inline, as the cell helpers: the routines call a kernel command for
// nearly every step.
inline uint64_t kernelCommand(uint32_t offset, std::initializer_list<qm_cell> args) {
  return slot<qm_slot_kernel_command>(Cell::SlotKernelCommand)(
      offset, static_cast<uint32_t>(args.size()), args.begin());
}
uint64_t readProperty(Cell unit, uint32_t property);
void writeProperty(Cell unit, uint32_t property, uint64_t value);
void* allocateMemory(uint32_t size);
void* resizeMemory(void* block, uint32_t size);
void freeMemory(void* block);
void exitProgram(int32_t code);
void runMessageLoop();
void loadStartWindow();
uint64_t runtimeService(uint32_t service, std::initializer_list<uintptr_t> items);

// A 32-bit integer result, taken from the low half of a result word.
inline int32_t integerResult(uint64_t word) { return static_cast<int32_t>(word & 0xFFFFFFFFu); }

}  // namespace qm::app
