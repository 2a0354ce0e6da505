// Reading the payload from an executable's tail: every check, in the order the
// launcher makes them, each failure carrying the message the user sees.
//
//   readPayload            trailer and payload bytes from the file
//   PayloadBody::open      unscrambling, directory name, packed block header
//   PayloadBody::inflate   inflation, and a walk over every module record
//                          that refuses any bad one
//   UnpackedPayload::decode  the last two in one
//
// The launcher looks up the temporary folder between the first two, so that
// its failures come in the same order as the checks, and inflates only when
// the unpack folder does not already hold the modules that the executable's
// module index (launcher/module_index.h) lists.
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
#include "base/result.h"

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
Result<ByteBuffer> readPayload(platform::InputFile& file);

class UnpackedPayload;

// A payload unscrambled, with its directory name and packed block header
// read; its stream not yet inflated.
class PayloadBody {
 public:
  // Unscrambles `payload` in place and reads its directory name and packed
  // block header.
  static Result<PayloadBody> open(ByteBuffer payload);

  std::uint32_t directoryId() const { return directoryId_; }
  // The name of the folder to unpack into: the directory name, or "E_N" and
  // the directory ID in upper-case hex.
  std::string unpackDirectoryName() const;
  // The payload's size, as its trailer gives it.
  std::uint32_t payloadSize() const { return static_cast<std::uint32_t>(payload_.size()); }
  std::uint32_t unpackedSize() const { return unpackedSize_; }
  // The stream's last four bytes: in a sound stream, the check value of all
  // the unpacked data (zlib's Adler-32).
  std::uint32_t streamCheck() const;

  // Inflates the stream and walks the records; the payload's buffer is
  // released as soon as the inflation is done.
  Result<UnpackedPayload> inflate() &&;

 private:
  PayloadBody(ByteBuffer payload, std::uint32_t directoryId, std::string directoryName,
              std::uint32_t unpackedSize, std::span<const std::byte> stream)
      : payload_(std::move(payload)),
        directoryId_(directoryId),
        directoryName_(std::move(directoryName)),
        unpackedSize_(unpackedSize),
        stream_(stream) {}

  ByteBuffer payload_;
  std::uint32_t directoryId_;
  std::string directoryName_;
  std::uint32_t unpackedSize_;
  std::span<const std::byte> stream_;  // within payload_
};

class UnpackedPayload {
 public:
  // PayloadBody::open, then inflate.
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
  friend class PayloadBody;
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
