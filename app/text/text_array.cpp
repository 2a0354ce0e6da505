/*
 * Keeps a growing list of texts in a single runtime heap block that owns its elements. Appending
 * enlarges the block by one slot and moves the text's pointer into it, and clear frees the
 * elements before the destructor frees the block.
 */
#include "app/text/text_array.h"

#include <cstring>

#include "app/bound_cells.h"
#include "app/text/text.h"

namespace qm::app {

namespace {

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

void TextArray::setSize(uint32_t size) {
  std::memcpy(static_cast<char*>(block_) + kSizeOffset, &size, sizeof size);
}

void TextArray::append(std::string_view text) { append(Text::copyOf(text)); }

void TextArray::append(Text text) {
  const uint32_t count = size();
  // The block may move, so block_ is replaced before the slot is written. With 8-byte pointers, a
  // third element makes it 8 + 8 * 3 = 32 bytes, with the new slot at offset 24.
  block_ = resizeMemory(block_, kHeaderSize + kElementSize * (count + 1));
  // Ownership passes to the slot here; otherwise the parameter's destructor would free the stored
  // text.
  char* element = text.release();
  std::memcpy(static_cast<char*>(block_) + kHeaderSize + kElementSize * count, &element,
              sizeof element);
  setSize(count + 1);
}

std::string_view TextArray::element(int32_t index, CodePlace place) const {
  const char* element = elementData(index, place);
  return element != nullptr ? std::string_view(element) : std::string_view();
}

void TextArray::failIndex(int32_t index, CodePlace place) {
  raiseRuntimeError(index < 1 ? QM_ERROR_INDEX_BELOW : QM_ERROR_INDEX_ABOVE, place.routine,
                    place.position);
}

void TextArray::clear() {
  const uint32_t count = size();
  for (uint32_t i = 0; i < count; ++i) {
    if (char* element = slot(i)) freeMemory(element);
  }
  setSize(0);
}

}  // namespace qm::app
