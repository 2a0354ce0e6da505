// The application's view of its bound image: the cells of its code
// section (app/code_layout.h) and calls through the slot cells.
//
// Cells may lie at any byte address inside the image, so they are read with
// memcpy. Nothing here checks a result for failure: the runtime does not come
// back with a half-done call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "app/code_layout.h"
#include "runtime/runtime_abi.h"

extern "C" {
// Defined by the generated image: the first byte of the code section's data.
extern unsigned char* const qm_app_code;
}

namespace qm::app {

// The bound value of a cell: an address for slot, const, var and subroutine
// cells, the function address for routine cells.
uintptr_t cellValue(Cell cell);
// The identifier held by an ID cell.
uint32_t identifier(Cell cell);

// A NUL-terminated text of the const section.
const char* constText(Cell cell);
double constReal(Cell cell);
// Bytes of a const item.
const unsigned char* constBytes(Cell cell);

// The address of a global in var memory.
void* varAddress(Cell cell);
uintptr_t loadVarWord(Cell cell);
void storeVarWord(Cell cell, uintptr_t value);

// ---- Argument cells ----------------------------------------------------
qm_cell integerArg(int64_t value);
qm_cell realArg(double value);
qm_cell logicalArg(bool value);
// A text argument: a null text travels as the const empty text.
qm_cell textArg(const char* text);
qm_cell omittedArg();
// The unit reference of this window's unit `unit` of kind `type`.
qm_cell unitArg(Cell unit, Cell type);
// A subroutine pointer: the address that a subroutine cell holds.
qm_cell subroutineArg(Cell subroutine);
qm_cell addressArg(uint32_t tag, const void* address);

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
uint64_t kernelCommand(uint32_t offset, std::initializer_list<qm_cell> args);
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
