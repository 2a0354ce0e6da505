#include "app/text/message_pump.h"

#include <cstring>

#include "app/bound_cells.h"

namespace qm::app {

namespace {

// The platform's message record: window handle, message number, two message
// parameters, time, pointer x and y; one pointer-sized field each.
constexpr uint32_t kMessageRecordSize = 7 * sizeof(uintptr_t);
constexpr uintptr_t kRemoveMessage = 1;

// The pump's routine number and the places of its platform calls, for the
// run-time error report.
constexpr uint32_t kPumpRoutine = 0x04010009;
constexpr CodePlace kPeekPlace{kPumpRoutine, 0x37};
constexpr CodePlace kTranslatePlace{kPumpRoutine, 0x76};
constexpr CodePlace kDispatchPlace{kPumpRoutine, 0x90};

}  // namespace

void processPendingEvents() {
  void* record = allocateMemory(kMessageRecordSize);
  std::memset(record, 0, kMessageRecordSize);
  const auto address = reinterpret_cast<uintptr_t>(record);
  while (integerResult(dllCommand(Cell::IdDllPeekMessage, kPeekPlace,
                                  {address, 0, 0, 0, kRemoveMessage})) != 0) {
    dllCommand(Cell::IdDllTranslateMessage, kTranslatePlace, {address});
    dllCommand(Cell::IdDllDispatchMessage, kDispatchPlace, {address});
  }
  freeMemory(record);
}

}  // namespace qm::app
