/*
 * Appends integers, text and raw bytes to a growing vector. Integers are split by shifts and
 * stored lowest byte first, whatever the host's byte order.
 */
#include "image/byte_writer.h"

namespace qm {

void ByteWriter::u16(uint16_t value) {
  u8(static_cast<uint8_t>(value));
  u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) u8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::u64(uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) u8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::append(std::span<const std::byte> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void ByteWriter::text(std::string_view text) {
  for (char c : text) u8(static_cast<uint8_t>(c));
}

void ByteWriter::cstring(std::string_view text) {
  // `this->` is needed because the parameter hides the method of the same name.
  this->text(text);
  u8(0);
}

void ByteWriter::zeros(uint64_t count) { bytes_.resize(bytes_.size() + count, std::byte{0}); }

// Neither grows the vector nor checks the offset, so the four bytes must already exist.
void ByteWriter::patchU32(uint64_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes_[offset + i] = std::byte{static_cast<uint8_t>(value >> (8 * i))};
}

}  // namespace qm
