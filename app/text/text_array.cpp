#include "app/text/text_array.h"

#include <cstring>

#include "app/bound_cells.h"
#include "app/text/text.h"

namespace qm::app {

namespace {

// Block layout of a one-dimensional array.
constexpr uint32_t kDimensionCountOffset = 0;
constexpr uint32_t kSizeOffset = 4;
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kElementSize = sizeof(char*);

}  // namespace

TextArray::TextArray() {
  block_ = allocateMemory(kHeaderSize);
  std::memcpy(block_, constBytes(Cell::ConstArrayTemplate), kHeaderSize);
  runtimeService(QM_SERVICE_PREPARE_ARRAY, {kElementSize, reinterpret_cast<uintptr_t>(&block_)});
}

TextArray::~TextArray() {
  clear();
  freeMemory(block_);
}

uint32_t TextArray::size() const {
  uint32_t dimensions;
  std::memcpy(&dimensions, static_cast<const char*>(block_) + kDimensionCountOffset,
              sizeof dimensions);
  uint32_t count = dimensions == 0 ? 0 : 1;
  for (uint32_t d = 0; d < dimensions; ++d) {
    uint32_t size;
    std::memcpy(&size, static_cast<const char*>(block_) + kSizeOffset + 4 * d, sizeof size);
    count *= size;
  }
  return count;
}

void TextArray::setSize(uint32_t size) {
  std::memcpy(static_cast<char*>(block_) + kSizeOffset, &size, sizeof size);
}

char* TextArray::slot(uint32_t zeroBasedIndex) const {
  char* element;
  std::memcpy(&element,
              static_cast<const char*>(block_) + kHeaderSize + kElementSize * zeroBasedIndex,
              sizeof element);
  return element;
}

void TextArray::append(std::string_view text) { append(Text::copyOf(text)); }

void TextArray::append(Text text) {
  const uint32_t count = size();
  block_ = resizeMemory(block_, kHeaderSize + kElementSize * (count + 1));
  char* element = text.release();
  std::memcpy(static_cast<char*>(block_) + kHeaderSize + kElementSize * count, &element,
              sizeof element);
  setSize(count + 1);
}

std::string_view TextArray::element(int32_t index, CodePlace place) const {
  const char* element = elementData(index, place);
  return element != nullptr ? std::string_view(element) : std::string_view();
}

const char* TextArray::elementData(int32_t index, CodePlace place) const {
  if (index < 1) raiseRuntimeError(QM_ERROR_INDEX_BELOW, place.routine, place.position);
  if (static_cast<uint32_t>(index) > size()) {
    raiseRuntimeError(QM_ERROR_INDEX_ABOVE, place.routine, place.position);
  }
  return slot(static_cast<uint32_t>(index - 1));
}

void TextArray::clear() {
  const uint32_t count = size();
  for (uint32_t i = 0; i < count; ++i) {
    if (char* element = slot(i)) freeMemory(element);
  }
  setSize(0);
}

}  // namespace qm::app
