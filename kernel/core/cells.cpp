/*
 * Packs values into cells and 64-bit result words, and reads reals back out of them. A cell has
 * two value words, low half first, and a tag; a unit uses the same three words for window, unit
 * and type.
 */
#include "kernel/core/cells.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace qm::kernel {

int32_t Arguments::truncatedReal(const qm_cell& cell) {
  double value = std::trunc(std::bit_cast<double>(qm_cell_value(&cell)));
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
  // Truncation comes first, so 2147483647.9 still fits.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return 0;
  return static_cast<int32_t>(value);
}

double Arguments::real(uint32_t index) const {
  const qm_cell& c = cell(index);
  if (c.tag == QM_TAG_REAL) return std::bit_cast<double>(qm_cell_value(&c));
  return static_cast<double>(static_cast<int32_t>(c.low));
}

qm_cell integerCell(int32_t value) {
  return qm_cell{static_cast<uint32_t>(value), 0, QM_TAG_INTEGER};
}

qm_cell realCell(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  return qm_cell{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), QM_TAG_REAL};
}

qm_cell addressCell(uint32_t tag, const void* address) {
  auto word = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
  return qm_cell{static_cast<uint32_t>(word), static_cast<uint32_t>(word >> 32), tag};
}

qm_cell unitCell(UnitRef unit) { return qm_cell{unit.window, unit.unit, unit.type}; }

// The sign fills the upper half: -1 becomes 0xFFFFFFFFFFFFFFFF.
uint64_t integerResult(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

uint64_t realResult(double value) { return std::bit_cast<uint64_t>(value); }

uint64_t addressResult(const void* address) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
}

double realOfResult(uint64_t word) { return std::bit_cast<double>(word); }

}  // namespace qm::kernel
