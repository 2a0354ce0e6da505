// ByteReader: the one way this library reads a block that came from a file.
// Every offset, size and count is checked against the block before it is
// used; a failed check gives an error naming what was read and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "base/hex.h"
#include "base/result.h"

namespace qm {

class ByteReader {
 public:
  // `blockName` ends the messages ("runs past the image (0x4000)"); `base`
  // is the block's position in the enclosing file, added to every offset a
  // message shows.
  ByteReader(std::span<const std::byte> block, std::string blockName, uint64_t base = 0);

  uint64_t size() const { return block_.size(); }
  std::span<const std::byte> block() const { return block_; }
  uint64_t base() const { return base_; }

  // True when [offset, offset + size) lies inside the block.
  bool fits(uint64_t offset, uint64_t size) const;
  // True when count elements of elementSize bytes from offset lie inside.
  bool fitsArray(uint64_t offset, uint64_t count, uint64_t elementSize) const;

  Result<std::span<const std::byte>> bytes(uint64_t offset, uint64_t size,
                                           std::string_view what) const;
  Result<uint32_t> u32(uint64_t offset, std::string_view what) const;
  Result<int32_t> i32(uint64_t offset, std::string_view what) const;
  Result<uint64_t> u64(uint64_t offset, std::string_view what) const;
  Result<uint16_t> u16(uint64_t offset, std::string_view what) const;
  // The bytes up to the NUL at or after offset; the NUL must lie inside.
  Result<std::string> cstring(uint64_t offset, std::string_view what) const;
  // Fails unless all size bytes from offset are zero.
  Status zeros(uint64_t offset, uint64_t size, std::string_view what) const;

  // A struct of the format headers, copied out (the block need not be aligned).
  template <class T>
  Result<T> read(uint64_t offset, std::string_view what) const {
    auto span = bytes(offset, sizeof(T), what);
    if (!span) return span.error();
    T value;
    std::memcpy(&value, span->data(), sizeof(T));
    return value;
  }

  // "<what> at <offset> runs past <block> (<size>)".
  Error pastEnd(std::string_view what, uint64_t offset) const;
  // "<what> at <offset> <problem>", for checks of the reader's callers.
  Error at(std::string_view what, uint64_t offset, std::string_view problem) const;

 private:
  std::span<const std::byte> block_;
  std::string blockName_;
  uint64_t base_;
};

// Reads fields one after another from a ByteReader.
class ByteCursor {
 public:
  ByteCursor(const ByteReader& reader, uint64_t position) : reader_(reader), position_(position) {}
  uint64_t position() const { return position_; }

  Result<uint32_t> u32(std::string_view what);
  Result<int32_t> i32(std::string_view what);
  Result<std::span<const std::byte>> bytes(uint64_t size, std::string_view what);
  Result<std::string> cstring(std::string_view what);
  // A u32 byte count followed by that many bytes.
  Result<std::string> countedText(std::string_view what);
  Status zeros(uint64_t size, std::string_view what);
  template <class T>
  Result<T> read(std::string_view what) {
    auto value = reader_.read<T>(position_, what);
    if (value) position_ += sizeof(T);
    return value;
  }
  // Fails unless the cursor stands at the reader's end.
  Status atEnd(std::string_view what) const;

 private:
  const ByteReader& reader_;
  uint64_t position_;
};

}  // namespace qm
