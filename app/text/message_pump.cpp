#include "app/text/message_pump.h"

#include <cstring>

#include "app/bound_cells.h"

namespace qm::app {

namespace {

// The platform's message record: window handle, message number, two message
// parameters, time, pointer x and y; one pointer-sized field each.
constexpr uint32_t kMessageRecordSize = 7 * sizeof(uintptr_t);
constexpr uintptr_t kRemoveMessage = 1;

}  // namespace

void processPendingEvents() {
  void* record = allocateMemory(kMessageRecordSize);
  std::memset(record, 0, kMessageRecordSize);
  const auto address = reinterpret_cast<uintptr_t>(record);
  while (integerResult(dllCommand(Cell::IdDllPeekMessage, {address, 0, 0, 0, kRemoveMessage})) != 0) {
    dllCommand(Cell::IdDllTranslateMessage, {address});
    dllCommand(Cell::IdDllDispatchMessage, {address});
  }
  freeMemory(record);
}

}  // namespace qm::app
