// Text arrays. An array value is one heap block: a 32-bit count of
// dimensions, one 32-bit size per dimension, then one pointer-sized slot per
// element holding a text value or null. A fresh array is one dimension of
// size 0, copied from the const section's array template. Elements count
// from 1; an index outside them is a run-time error (code 4 below 1, code 1
// above the element count) naming the routine and the place that asked.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/bound_cells.h"
#include "app/text/text.h"

namespace qm::app {

class TextArray {
 public:
  TextArray();
  ~TextArray();
  TextArray(const TextArray&) = delete;
  TextArray& operator=(const TextArray&) = delete;

  uint32_t size() const {
    uint32_t dimensions;
    std::memcpy(&dimensions, block_, sizeof dimensions);
    uint32_t count = dimensions == 0 ? 0 : 1;
    for (uint32_t d = 0; d < dimensions; ++d) {
      uint32_t size;
      std::memcpy(&size, static_cast<const char*>(block_) + kSizeOffset + 4 * d, sizeof size);
      count *= size;
    }
    return count;
  }
  // Appends a copy of `text`.
  void append(std::string_view text);
  // Appends `text` itself: the array takes it over.
  void append(Text text);
  // REQUIRES: 1 <= index <= size(), else the run-time error report.
  std::string_view element(int32_t index, CodePlace place) const;
  // The element's address (null for a null element), without measuring it.
  // REQUIRES: as element().
  const char* elementData(int32_t index, CodePlace place) const {
    if (index < 1 || static_cast<uint32_t>(index) > size()) failIndex(index, place);
    return slot(static_cast<uint32_t>(index - 1));
  }
  // Releases every element; the array is one dimension of size 0 again.
  void clear();

 private:
  // Block layout: the dimension count, one size per dimension, the elements.
  static constexpr uint32_t kSizeOffset = 4;
  static constexpr uint32_t kHeaderSize = 8;  // of a one-dimensional array

  [[noreturn]] static void failIndex(int32_t index, CodePlace place);
  void setSize(uint32_t size);
  char* slot(uint32_t zeroBasedIndex) const {
    char* element;
    std::memcpy(&element,
                static_cast<const char*>(block_) + kHeaderSize + sizeof(char*) * zeroBasedIndex,
                sizeof element);
    return element;
  }

  // The array variable: the address of the array's block.
  void* block_ = nullptr;
};

}  // namespace qm::app
