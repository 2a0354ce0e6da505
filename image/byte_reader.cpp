/*
 * Reads little-endian integers, strings and byte ranges from a block, checking bounds before a
 * byte is touched. The integer reads go through bytes(), which tests fits() and turns a failure
 * into an error worded by pastEnd() and at(). ByteCursor keeps a position on top of this and moves
 * it only after a successful read, so a failed read can be followed by another at the same place.
 * The cursor holds a reference to its reader, which must outlive it.
 */
#include "image/byte_reader.h"

#include <algorithm>

namespace qm {

ByteReader::ByteReader(std::span<const std::byte> block, std::string blockName, uint64_t base)
    : block_(block), blockName_(std::move(blockName)), base_(base) {}

// Subtracts instead of adding offset and size, since the sum could wrap: 8 + (2^64 - 1) gives 7.
// The first comparison keeps the subtraction from wrapping in turn. An empty range right at the
// end fits.
bool ByteReader::fits(uint64_t offset, uint64_t size) const {
  return offset <= block_.size() && size <= block_.size() - offset;
}

// Divides the room left so that count * elementSize is never computed and cannot overflow. From
// offset 8 of 16 bytes, 8 / 4 = 2 elements of 4 bytes fit. Elements of size 0 fit in any number,
// and testing for them first avoids dividing by zero.
bool ByteReader::fitsArray(uint64_t offset, uint64_t count, uint64_t elementSize) const {
  if (offset > block_.size()) return false;
  return elementSize == 0 || count <= (block_.size() - offset) / elementSize;
}

Result<std::span<const std::byte>> ByteReader::bytes(uint64_t offset, uint64_t size,
                                                     std::string_view what) const {
  if (!fits(offset, size)) return pastEnd(what, offset);
  // A view into the block, not a copy, so it is valid only as long as the block's memory.
  return block_.subspan(offset, size);
}

namespace {
template <class T>
T littleEndian(std::span<const std::byte> bytes) {
  uint64_t value = 0;
  // Starts at the highest byte, which makes the result independent of the host's byte order: 78 56
  // 34 12 builds up as 0x12, 0x1234, 0x123456, 0x12345678.
  for (size_t i = sizeof(T); i-- > 0;) value = (value << 8) | std::to_integer<uint64_t>(bytes[i]);
  return static_cast<T>(value);
}
}  // namespace

Result<uint32_t> ByteReader::u32(uint64_t offset, std::string_view what) const {
  auto span = bytes(offset, 4, what);
  if (!span) return span.error();
  return littleEndian<uint32_t>(*span);
}

Result<int32_t> ByteReader::i32(uint64_t offset, std::string_view what) const {
  auto word = u32(offset, what);
  if (!word) return word.error();
  return static_cast<int32_t>(*word);
}

Result<uint64_t> ByteReader::u64(uint64_t offset, std::string_view what) const {
  auto span = bytes(offset, 8, what);
  if (!span) return span.error();
  return littleEndian<uint64_t>(*span);
}

Result<uint16_t> ByteReader::u16(uint64_t offset, std::string_view what) const {
  auto span = bytes(offset, 2, what);
  if (!span) return span.error();
  return littleEndian<uint16_t>(*span);
}

Result<std::string> ByteReader::cstring(uint64_t offset, std::string_view what) const {
  // Offset equal to the size fails too, because even an empty string needs its NUL byte.
  if (offset >= block_.size()) return pastEnd(what, offset);
  auto rest = block_.subspan(offset);
  auto nul = std::find(rest.begin(), rest.end(), std::byte{0});
  if (nul == rest.end()) {
    return at(what, offset, "is not terminated inside " + blockName_ + " (" + hex(size()) + ")");
  }
  return std::string(reinterpret_cast<const char*>(rest.data()),
                     static_cast<size_t>(nul - rest.begin()));
}

Status ByteReader::zeros(uint64_t offset, uint64_t size, std::string_view what) const {
  auto span = bytes(offset, size, what);
  if (!span) return span.error();
  for (size_t i = 0; i < span->size(); ++i) {
    // Names the first byte that is not zero, not the start of the range.
    if ((*span)[i] != std::byte{0}) return at(what, offset + i, "is not zero");
  }
  return success();
}

Error ByteReader::pastEnd(std::string_view what, uint64_t offset) const {
  return at(what, offset, "runs past " + blockName_ + " (" + hex(size()) + ")");
}

// The base is added here and not in the bounds checks, so callers must pass offsets relative to
// the block.
Error ByteReader::at(std::string_view what, uint64_t offset, std::string_view problem) const {
  return Error{std::string(what) + " at " + hex(base_ + offset) + " " + std::string(problem)};
}

Result<uint32_t> ByteCursor::u32(std::string_view what) {
  auto value = reader_.u32(position_, what);
  if (value) position_ += 4;
  return value;
}

Result<int32_t> ByteCursor::i32(std::string_view what) {
  auto value = reader_.i32(position_, what);
  if (value) position_ += 4;
  return value;
}

Result<std::span<const std::byte>> ByteCursor::bytes(uint64_t size, std::string_view what) {
  auto value = reader_.bytes(position_, size, what);
  if (value) position_ += size;
  return value;
}

Result<std::string> ByteCursor::cstring(std::string_view what) {
  auto value = reader_.cstring(position_, what);
  // The returned text leaves out the NUL, so one more byte is skipped.
  if (value) position_ += value->size() + 1;
  return value;
}

// Works from a fixed start and sets the position once, after both reads: if the text does not fit,
// the cursor still stands before the count. A count of 2 read at 0 leaves it at 6.
Result<std::string> ByteCursor::countedText(std::string_view what) {
  const uint64_t start = position_;
  auto count = reader_.u32(start, what);
  if (!count) return count.error();
  auto text = reader_.bytes(start + 4, *count, std::string(what) + " of " + hex(*count) + " bytes");
  if (!text) return text.error();
  position_ = start + 4 + *count;
  return std::string(reinterpret_cast<const char*>(text->data()), text->size());
}

Status ByteCursor::zeros(uint64_t size, std::string_view what) {
  auto status = reader_.zeros(position_, size, what);
  if (status) position_ += size;
  return status;
}

// Reads never move the cursor past the end, so for one started inside the block the difference is
// the number of bytes left over.
Status ByteCursor::atEnd(std::string_view what) const {
  if (position_ == reader_.size()) return success();
  return reader_.at(what, position_,
                    "is followed by " + hex(reader_.size() - position_) + " unexpected bytes");
}

}  // namespace qm
