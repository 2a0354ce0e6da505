/*
 * Carries the application's calls to the runtime through the slot cells of the bound image. A
 * wrapper fetches the service's function pointer with slot<>, replaces the cells that name units,
 * libraries or commands by the identifiers they hold, and passes a braced list as a count and a
 * pointer. The image must be bound before any of this runs, since until then the cells hold
 * offsets instead of addresses.
 */
#include "app/bound_cells.h"

#include <cstring>
#include <cstdlib>

namespace qm::app {

const unsigned char* constBytes(Cell cell) {
  return reinterpret_cast<const unsigned char*>(cellValue(cell));
}

double constReal(Cell cell) {
  double value;
  std::memcpy(&value, constBytes(cell), sizeof value);
  return value;
}

// The bit pattern travels unchanged, split into two 32-bit halves: 1.0 is 0x3FF0000000000000, so
// the low half is 0 and the high half 0x3FF00000.
qm_cell realArg(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return valueCell(bits, QM_TAG_REAL);
}

qm_cell subroutineArg(Cell subroutine) {
  return valueCell(cellValue(subroutine), QM_TAG_SUBROUTINE);
}

void raiseRuntimeError(uint32_t code, uint32_t routine, uint32_t position) {
  slot<qm_slot_runtime_error>(Cell::SlotRuntimeError)(code, routine, position);
  // The report does not come back; should a runtime return all the same, the
  // failing step must not go on.
  std::abort();
}

// The word array behind `words` lives just as long as the call, so its pointer must not be kept.
uint64_t dllCommand(Cell number, CodePlace place, std::initializer_list<uintptr_t> words) {
  return slot<qm_slot_dll_command>(Cell::SlotDllCommand)(
      identifier(number), static_cast<uint32_t>(words.size()), words.begin(), place.routine,
      place.position);
}

uint64_t libraryCommand(Cell library, uint32_t offset, std::initializer_list<qm_cell> args) {
  return slot<qm_slot_library_command>(Cell::SlotLibraryCommand)(
      identifier(library), offset, static_cast<uint32_t>(args.size()), args.begin());
}

uint64_t readProperty(Cell unit, uint32_t property) {
  return slot<qm_slot_property_read>(Cell::SlotPropertyRead)(identifier(Cell::IdWindow),
                                                             identifier(unit), property, -1);
}

// The value goes over as low half, then high half: 0x100000002 is passed as 2 and 1.
void writeProperty(Cell unit, uint32_t property, uint64_t value) {
  slot<qm_slot_property_write>(Cell::SlotPropertyWrite)(
      identifier(Cell::IdWindow), identifier(unit), property, -1,
      static_cast<uint32_t>(value & 0xFFFFFFFFu), static_cast<uint32_t>(value >> 32));
}

void* allocateMemory(uint32_t size) { return slot<qm_slot_allocate>(Cell::SlotAllocate)(size); }

void* resizeMemory(void* block, uint32_t size) {
  return slot<qm_slot_resize>(Cell::SlotResize)(block, size);
}

void freeMemory(void* block) { slot<qm_slot_free>(Cell::SlotFree)(block); }

void exitProgram(int32_t code) { slot<qm_slot_exit_program>(Cell::SlotExitProgram)(code); }

void runMessageLoop() { slot<qm_slot_run_message_loop>(Cell::SlotRunMessageLoop)(); }

void loadStartWindow() {
  slot<qm_slot_load_start_window>(Cell::SlotLoadStartWindow)(identifier(Cell::IdWindow));
}

uint64_t runtimeService(uint32_t service, std::initializer_list<uintptr_t> items) {
  return slot<qm_slot_runtime_service>(Cell::SlotRuntimeService)(
      service, static_cast<uint32_t>(items.size()), items.begin());
}

}  // namespace qm::app
