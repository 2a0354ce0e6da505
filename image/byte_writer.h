// ByteWriter: builds a little-endian byte block front to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

class ByteWriter {
 public:
  uint64_t size() const { return bytes_.size(); }
  const std::vector<std::byte>& bytes() const& { return bytes_; }
  std::vector<std::byte> take() && { return std::move(bytes_); }

  void u8(uint8_t value) { bytes_.push_back(std::byte{value}); }
  void u16(uint16_t value);
  void u32(uint32_t value);
  void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
  void u64(uint64_t value);
  void append(std::span<const std::byte> data);
  void text(std::string_view text);     // without a NUL
  void cstring(std::string_view text);  // with its NUL
  void zeros(uint64_t count);
  // Overwrites a word written earlier.
  // REQUIRES: offset + 4 <= size().
  void patchU32(uint64_t offset, uint32_t value);

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace qm
