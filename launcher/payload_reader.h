// Reading the payload from an executable's tail: every check, in the order the
// launcher makes them, each failure carrying the message the user sees.
//
//   readPayload            trailer and payload bytes from the file
//   UnpackedPayload::decode  unscrambling, directory name, packed block
//                          header, inflation, and a walk over every module
//                          record that refuses any bad one
//
// The launcher looks up the temporary folder between the two, so that its
// failures come in the same order as the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "launcher/byte_buffer.h"
#include "platform/input_file.h"
#include "platform/result.h"

namespace qm::payload {

struct ModuleRecord {
  std::string_view name;
  std::span<const std::byte> content;
};

// Steps through module records. Each record must lie wholly within the data
// and carry a plain file name; the first one that does not is an error.
class ModuleRecordWalker {
 public:
  explicit ModuleRecordWalker(std::span<const std::byte> data);

  bool atEnd() const;
  // REQUIRES: !atEnd().
  Result<ModuleRecord> next();

 private:
  std::span<const std::byte> data_;
  std::size_t position_ = 0;
};

// Checks the file's length and trailer and reads the payload bytes.
Result<ByteBuffer> readPayload(InputFile& file);

class UnpackedPayload {
 public:
  // Unscrambles `payload` in place, reads its directory name and packed block,
  // inflates it and walks the records. The payload's buffer is released as
  // soon as the inflation is done.
  static Result<UnpackedPayload> decode(ByteBuffer payload);

  std::uint32_t directoryId() const { return directoryId_; }
  // Empty when the payload names no directory.
  const std::string& directoryName() const { return directoryName_; }
  // The name of the folder to unpack into: the directory name, or "E_N" and
  // the directory ID in upper-case hex.
  std::string unpackDirectoryName() const;
  // The name of the last record named like the kernel module, in its own
  // letter case; nothing when there is none.
  const std::optional<std::string>& kernelName() const { return kernelName_; }
  // The bytes that the inflation produced.
  std::span<const std::byte> data() const { return unpacked_.bytes().first(unpackedLength_); }

  // Calls `visit` for every record in order.
  void forEachModule(const std::function<void(const ModuleRecord&)>& visit) const;

 private:
  UnpackedPayload(std::uint32_t directoryId, std::string directoryName, ByteBuffer unpacked,
                  std::size_t unpackedLength, std::optional<std::string> kernelName)
      : directoryId_(directoryId),
        directoryName_(std::move(directoryName)),
        unpacked_(std::move(unpacked)),
        unpackedLength_(unpackedLength),
        kernelName_(std::move(kernelName)) {}

  std::uint32_t directoryId_;
  std::string directoryName_;
  ByteBuffer unpacked_;
  std::size_t unpackedLength_;
  std::optional<std::string> kernelName_;
};

// Both steps over a whole executable already in memory (the packer's listing,
// the fuzzer).
Result<UnpackedPayload> readUnpackedPayload(std::span<const std::byte> executable);

}  // namespace qm::payload
