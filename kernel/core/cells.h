// Reading argument cells and forming result words, as every slot and command
// of the runtime interface receives and gives them.
#pragma once

#include <cstdint>
#include <cstring>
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
// Every command reads its cells through here, so the common readers are
// inline.
class Arguments {
 public:
  Arguments(uint32_t count, const qm_cell* cells) : count_(count), cells_(cells) {}

  uint32_t count() const { return count_; }
  const qm_cell& cell(uint32_t index) const { return index < count_ ? cells_[index] : kOmitted; }

  // An integer or logical; a real is truncated toward zero.
  int32_t integer(uint32_t index) const {
    const qm_cell& c = cell(index);
    return c.tag == QM_TAG_REAL ? truncatedReal(c) : static_cast<int32_t>(c.low);
  }
  // A real from its two halves; an integer converted.
  double real(uint32_t index) const;
  // Both value words as one address, low half first.
  uintptr_t address(uint32_t index) const { return qm_cell_address(&cell(index)); }
  // The text's bytes; a null address (an omitted cell) reads as the empty text.
  std::string_view text(uint32_t index) const {
    const auto* text = reinterpret_cast<const char*>(address(index));
    return text == nullptr ? std::string_view() : std::string_view(text, std::strlen(text));
  }
  UnitRef unit(uint32_t index) const {
    const qm_cell& c = cell(index);
    return UnitRef{c.low, c.high, c.tag};
  }

 private:
  static constexpr qm_cell kOmitted{0, 0, QM_TAG_OMITTED};
  static int32_t truncatedReal(const qm_cell& cell);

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
