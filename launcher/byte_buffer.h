// A heap block of bytes whose allocation may fail without throwing, so that a
// size taken from a file can be refused as "Insufficient memory!".
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>

namespace qm {

class ByteBuffer {
 public:
  // Nothing when the memory cannot be had. The bytes are not initialised.
  static std::optional<ByteBuffer> allocate(std::size_t size) {
    std::unique_ptr<std::byte[]> bytes(new (std::nothrow) std::byte[size == 0 ? 1 : size]);
    if (!bytes) return std::nullopt;
    return ByteBuffer(std::move(bytes), size);
  }

  std::span<std::byte> bytes() { return {bytes_.get(), size_}; }
  std::span<const std::byte> bytes() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }

 private:
  ByteBuffer(std::unique_ptr<std::byte[]> bytes, std::size_t size)
      : bytes_(std::move(bytes)), size_(size) {}

  std::unique_ptr<std::byte[]> bytes_;
  std::size_t size_;
};

}  // namespace qm
