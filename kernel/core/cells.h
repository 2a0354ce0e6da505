// Reading argument cells and forming result words, as every slot and command
// of the runtime interface receives and gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime_abi.h"

namespace qm::kernel {

struct UnitRef {
  uint32_t window = 0;
  uint32_t unit = 0;
  uint32_t type = 0;
};

// A view of a command's cells. Asking for a cell beyond the count gives an
// omitted cell (three zero words), so a short call reads as omitted arguments.
class Arguments {
 public:
  Arguments(uint32_t count, const qm_cell* cells) : count_(count), cells_(cells) {}

  uint32_t count() const { return count_; }
  const qm_cell& cell(uint32_t index) const;

  // An integer or logical; a real is truncated toward zero.
  int32_t integer(uint32_t index) const;
  // A real from its two halves; an integer converted.
  double real(uint32_t index) const;
  // Both value words as one address, low half first.
  uintptr_t address(uint32_t index) const;
  // The text's bytes; a null address (an omitted cell) reads as the empty text.
  std::string_view text(uint32_t index) const;
  UnitRef unit(uint32_t index) const;

 private:
  uint32_t count_;
  const qm_cell* cells_;
};

qm_cell integerCell(int32_t value);
qm_cell realCell(double value);
qm_cell addressCell(uint32_t tag, const void* address);
qm_cell unitCell(UnitRef unit);

// Result words: a 32-bit integer sign-extended; a real as its bits.
uint64_t integerResult(int32_t value);
uint64_t realResult(double value);
uint64_t addressResult(const void* address);
double realOfResult(uint64_t word);

}  // namespace qm::kernel
