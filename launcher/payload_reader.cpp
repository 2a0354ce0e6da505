#include "launcher/payload_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "launcher/byte_reader.h"
#include "launcher/launch_messages.h"
#include "launcher/module_name.h"
#include "launcher/payload_format.h"
#include "launcher/scramble.h"

namespace qm::payload {
namespace {

// An ID of 0x1A2B gives "E_N1A2B", without leading zeros. The longest result, 3 + 8 characters and
// the NUL, fits in name.
std::string unpackFolderName(const std::string& directoryName, std::uint32_t directoryId) {
  if (!directoryName.empty()) return directoryName;
  char name[16];
  std::snprintf(name, sizeof name, "E_N%X", static_cast<unsigned>(directoryId));
  return name;
}

}  // namespace

ModuleRecordWalker::ModuleRecordWalker(std::span<const std::byte> data) : data_(data) {}

bool ModuleRecordWalker::atEnd() const { return position_ == data_.size(); }

Result<ModuleRecord> ModuleRecordWalker::next() {
  ByteReader reader(data_.subspan(position_));
  const auto name = reader.readCString();
  if (!name || !isPlainFileName(*name)) return Error{messages::kInvalidData};
  const auto size = reader.readU32();
  if (!size) return Error{messages::kInvalidData};
  const auto content = reader.readBytes(*size);
  if (!content) return Error{messages::kInvalidData};
  // Moves only once the whole record is read, so a failed call leaves the walker where it was. The
  // name "a.fne" with 3 content bytes advances it by 6 + 4 + 3 = 13.
  position_ += reader.position();
  return ModuleRecord{*name, *content};
}

Result<ByteBuffer> readPayload(platform::InputFile& file) {
  const auto length = file.length();
  if (!length) return Error{messages::kTrailerReadFailed};
  if (*length < sizeof(Trailer) || *length - sizeof(Trailer) < kMinimumTrailerOffset) {
    return Error{messages::kInvalidData};
  }
  const std::uint64_t trailerOffset = *length - sizeof(Trailer);

  Trailer trailer{};
  if (!file.readAt(trailerOffset, std::as_writable_bytes(std::span(&trailer, 1)))) {
    return Error{messages::kTrailerReadFailed};
  }
  if (trailer.magic != kMagic) return Error{messages::kInvalidData};
  const auto payloadSize = static_cast<std::int32_t>(trailer.payloadSize);
  // At least one byte of the file precedes the payload.
  if (payloadSize < 4 || static_cast<std::uint64_t>(payloadSize) >= trailerOffset) {
    return Error{messages::kInvalidData};
  }

  auto payload = ByteBuffer::allocate(static_cast<std::size_t>(payloadSize));
  if (!payload) return Error{messages::kInsufficientMemory};
  if (!file.readAt(trailerOffset - static_cast<std::uint64_t>(payloadSize), payload->bytes())) {
    return Error{messages::kPayloadReadFailed};
  }
  const auto magic = ByteReader(payload->bytes()).readU32();
  if (!magic || *magic != kMagic) return Error{messages::kPayloadReadFailed};
  return std::move(*payload);
}

Result<PayloadBody> PayloadBody::open(ByteBuffer payload) {
  // A payload too short for its header has no room for the name's NUL either.
  ByteReader headerReader(payload.bytes());
  const auto header = headerReader.read<PayloadHeader>();
  if (!header) return Error{messages::kInvalidData};
  // Works in place on the body, so the name, block header and stream can be parsed only after this
  // call.
  scramble(payload.bytes());

  ByteReader body(payload.bytes().subspan(sizeof(PayloadHeader)));
  const auto directoryName = body.readCString();
  if (!directoryName) return Error{messages::kInvalidData};
  // A named folder is created under the private base, so the name must stay
  // in it.
  if (!directoryName->empty() && !isPlainFileName(*directoryName)) {
    return Error{messages::kInvalidData};
  }
  const auto packedHeader = body.read<PackedBlockHeader>();
  if (!packedHeader || body.atEnd()) return Error{messages::kInvalidData};
  if (packedHeader->magic != kPackedBlockMagic) return Error{messages::kInvalidData};
  const auto unpackedSize = static_cast<std::int32_t>(packedHeader->unpackedSize);
  if (unpackedSize <= 0) return Error{messages::kInvalidData};
  const auto stream = *body.readBytes(body.remaining());
  // A copy, because inflate() releases the payload bytes and still needs the name afterwards.
  std::string name(*directoryName);
  // stream points into the payload's bytes, so moving the buffer must leave its storage where it
  // is.
  return PayloadBody(std::move(payload), header->directoryId, std::move(name),
                     static_cast<std::uint32_t>(unpackedSize), stream);
}

// Reads the last four stream bytes as a big-endian number, the form in which zlib ends a stream
// with its Adler-32: 12 34 56 78 gives 0x12345678. A shorter stream uses the bytes it has.
std::uint32_t PayloadBody::streamCheck() const {
  std::uint32_t check = 0;
  for (const std::byte byte : stream_.last(std::min<std::size_t>(stream_.size(), 4)))
    check = (check << 8) | static_cast<std::uint32_t>(byte);
  return check;
}

std::string PayloadBody::unpackDirectoryName() const {
  return unpackFolderName(directoryName_, directoryId_);
}

Result<UnpackedPayload> PayloadBody::inflate() && {
  auto unpacked = ByteBuffer::allocate(unpackedSize_);
  if (!unpacked) return Error{messages::kInsufficientMemory};
  uLongf produced = static_cast<uLongf>(unpackedSize_);
  if (::uncompress(reinterpret_cast<Bytef*>(unpacked->bytes().data()), &produced,
                   reinterpret_cast<const Bytef*>(stream_.data()),
                   static_cast<uLong>(stream_.size())) != Z_OK) {
    return Error{messages::kDecompressFailed};
  }
  // Done with the payload: only the unpacked data lives on.
  { ByteBuffer released = std::move(payload_); }
  stream_ = {};

  // Every record is checked before anything is written.
  const auto data = unpacked->bytes().first(static_cast<std::size_t>(produced));
  std::optional<std::string> kernelName;
  for (ModuleRecordWalker walker(data); !walker.atEnd();) {
    const auto record = walker.next();
    if (!record) return record.error();
    if (isKernelName(record->name)) kernelName = std::string(record->name);
  }
  return UnpackedPayload(directoryId_, std::move(directoryName_), std::move(*unpacked),
                         static_cast<std::size_t>(produced), std::move(kernelName));
}

Result<UnpackedPayload> UnpackedPayload::decode(ByteBuffer payload) {
  auto body = PayloadBody::open(std::move(payload));
  if (!body) return body.error();
  return std::move(*body).inflate();
}

std::string UnpackedPayload::unpackDirectoryName() const {
  return unpackFolderName(directoryName_, directoryId_);
}

void UnpackedPayload::forEachModule(const std::function<void(const ModuleRecord&)>& visit) const {
  for (ModuleRecordWalker walker(data()); !walker.atEnd();) {
    // decode() walked the same bytes, so every record is there.
    visit(*walker.next());
  }
}

Result<UnpackedPayload> readUnpackedPayload(std::span<const std::byte> executable) {
  platform::MemoryInputFile file(executable);
  auto payload = readPayload(file);
  if (!payload) return payload.error();
  return UnpackedPayload::decode(std::move(*payload));
}

}  // namespace qm::payload
