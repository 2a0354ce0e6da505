// Bounds-checked reading of a byte range: every offset, size and count that
// comes from a file goes through here, and a read that would leave the range
// gives nothing instead of touching memory outside it.
//
// The program image has a reader of its own (image/byte_reader.h) whose
// failures name what was read and where; the payload's failures carry only
// the launcher's fixed messages, and the launcher links nothing of the image
// library. This one lives in qm::payload so that the two never share a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace qm::payload {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ == bytes_.size(); }

  std::optional<std::span<const std::byte>> readBytes(std::size_t count) {
    if (count > remaining()) return std::nullopt;
    const auto bytes = bytes_.subspan(position_, count);
    position_ += count;
    return bytes;
  }

  // A trivially copyable layout struct, copied out of the range.
  template <class T>
  std::optional<T> read() {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto bytes = readBytes(sizeof(T));
    if (!bytes) return std::nullopt;
    T value;
    std::memcpy(&value, bytes->data(), sizeof(T));
    return value;
  }

  std::optional<std::uint32_t> readU32() { return read<std::uint32_t>(); }

  // The bytes before the next NUL; moves past the NUL. Nothing when no NUL
  // lies within the range.
  std::optional<std::string_view> readCString() {
    const auto rest = bytes_.subspan(position_);
    if (rest.empty()) return std::nullopt;
    const void* nul = std::memchr(rest.data(), 0, rest.size());
    if (nul == nullptr) return std::nullopt;
    const auto length = static_cast<std::size_t>(static_cast<const std::byte*>(nul) - rest.data());
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), length);
    position_ += length + 1;
    return text;
  }

 private:
  std::span<const std::byte> bytes_;
  std::size_t position_ = 0;
};

}  // namespace qm::payload
