// Reading a file at given offsets, behind a small interface so that the
// payload reader runs the same way over the executable on disk and over bytes
// already in memory (the packer's tests, the fuzzer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace qm::platform {

class InputFile {
 public:
  virtual ~InputFile() = default;
  // The file's length in bytes, or nothing when it cannot be found out.
  virtual std::optional<std::uint64_t> length() = 0;
  // Fills `destination` from `offset` on; false unless every byte arrived.
  virtual bool readAt(std::uint64_t offset, std::span<std::byte> destination) = 0;
};

// Opens the regular file `path` for reading, other readers allowed. Anything
// else (a folder, a FIFO, a device) is refused without waiting on it. The
// error is the cause: strerror's text, or "not a regular file".
Result<std::unique_ptr<InputFile>> openInputFile(const std::string& path);

// An InputFile over bytes the caller keeps alive.
class MemoryInputFile final : public InputFile {
 public:
  explicit MemoryInputFile(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> length() override { return bytes_.size(); }

  bool readAt(std::uint64_t offset, std::span<std::byte> destination) override {
    if (offset > bytes_.size() || destination.size() > bytes_.size() - offset) return false;
    if (!destination.empty())
      std::memcpy(destination.data(), bytes_.data() + offset, destination.size());
    return true;
  }

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace qm::platform
