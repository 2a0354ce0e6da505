/*
 * Gives the program's code its way into the runtime: plain functions that look up the current run
 * and pass the call on to it, or straight to the heap for memory. slotAddresses() lays their
 * addresses out as the table the program calls through. The functions hold no state of their own,
 * so they can be called from any thread and even after the run has ended, when those that need the
 * run end the process with a message.
 */
#include "kernel/core/slots.h"

#include "kernel/core/cells.h"
#include "kernel/core/fatal.h"
#include "kernel/core/heap.h"
#include "kernel/core/runtime.h"

namespace qm::kernel {
namespace {

// A thread that outlives its run finds no runtime: it is told so, not left to
// crash somewhere in the slot it called.
Runtime& run() {
  // Loaded once, so the pointer that is tested is the one returned, even if the run ends in
  // between.
  Runtime* runtime = Runtime::current();
  if (runtime == nullptr)
    endWithFatalError("the program called the runtime after its run had ended");
  return *runtime;
}

void slotRuntimeError(uint32_t code, uint32_t routine, uint32_t position) {
  // Does not come back: the runtime reports the error and ends the process.
  run().runtimeError(code, routine, position);
}

uint64_t slotDllCommand(uint32_t number, uint32_t wordCount, const uintptr_t* words,
                        uint32_t routine, uint32_t position) {
  return run().dllCommand(number, wordCount, words, routine, position);
}

uint64_t slotLibraryCommand(uint32_t library, uint32_t offset, uint32_t count,
                            const qm_cell* cells) {
  return run().libraryCommand(library, offset, count, cells);
}

uint64_t slotKernelCommand(uint32_t offset, uint32_t count, const qm_cell* cells) {
  return run().kernelCommand(offset, Arguments(count, cells));
}

uint64_t slotPropertyRead(uint32_t /*window*/, uint32_t unit, uint32_t property,
                          int32_t /*minusOne*/) {
  return run().propertyRead(unit, property);
}

void slotPropertyWrite(uint32_t /*window*/, uint32_t unit, uint32_t property, int32_t /*minusOne*/,
                       uint32_t low, uint32_t high) {
  // The low half is widened without its sign: low 0xFFFFFFFF with high 0 gives 0x00000000FFFFFFFF,
  // so a negative low half does not spill into the high one.
  run().propertyWrite(unit, property, static_cast<uint64_t>(low) | (uint64_t{high} << 32));
}

// The three memory slots do not ask for the run, so a block can still be resized or freed after it
// has ended.
void* slotAllocate(uint32_t size) { return heapAllocate(size); }
void* slotResize(void* block, uint32_t size) { return heapResize(block, size); }
void slotFree(void* block) { heapFree(block); }
void slotExitProgram(int32_t code) { run().exitProgram(code); }
void slotRunMessageLoop() { run().view().runMessageLoop(); }

void slotLoadStartWindow(uint32_t /*window*/) {
  Runtime& runtime = run();
  // Must come before the loading: an event raised while the window loads is then called directly,
  // not queued as if from another thread.
  runtime.adoptWindowThread();
  runtime.view().loadWindow();
}

uint64_t slotRuntimeService(uint32_t service, uint32_t count, const uintptr_t* items) {
  return run().runtimeService(service, count, items);
}

// The slot's signature is checked against the runtime interface's type.
template <class Slot>
uintptr_t address(Slot function) {
  return reinterpret_cast<uintptr_t>(function);
}

}  // namespace

std::array<uintptr_t, QM_SLOT_COUNT> slotAddresses() {
  std::array<uintptr_t, QM_SLOT_COUNT> table{};
  // Turns a slot offset into an index: offsets step by 4, so offset 8 is cell 2.
  auto put = [&table](uint32_t slot, uintptr_t function) { table[slot / 4] = function; };
  put(QM_SLOT_RUNTIME_ERROR, address<qm_slot_runtime_error>(slotRuntimeError));
  put(QM_SLOT_DLL_COMMAND, address<qm_slot_dll_command>(slotDllCommand));
  put(QM_SLOT_LIBRARY_COMMAND, address<qm_slot_library_command>(slotLibraryCommand));
  put(QM_SLOT_KERNEL_COMMAND, address<qm_slot_kernel_command>(slotKernelCommand));
  put(QM_SLOT_PROPERTY_READ, address<qm_slot_property_read>(slotPropertyRead));
  put(QM_SLOT_PROPERTY_WRITE, address<qm_slot_property_write>(slotPropertyWrite));
  put(QM_SLOT_ALLOCATE, address<qm_slot_allocate>(slotAllocate));
  put(QM_SLOT_RESIZE, address<qm_slot_resize>(slotResize));
  put(QM_SLOT_FREE, address<qm_slot_free>(slotFree));
  put(QM_SLOT_EXIT_PROGRAM, address<qm_slot_exit_program>(slotExitProgram));
  put(QM_SLOT_RUN_MESSAGE_LOOP, address<qm_slot_run_message_loop>(slotRunMessageLoop));
  put(QM_SLOT_LOAD_START_WINDOW, address<qm_slot_load_start_window>(slotLoadStartWindow));
  put(QM_SLOT_RUNTIME_SERVICE, address<qm_slot_runtime_service>(slotRuntimeService));
  return table;
}

}  // namespace qm::kernel
