#include "launcher/payload_writer.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "launcher/byte_appender.h"
#include "launcher/module_index.h"
#include "launcher/module_index_format.h"
#include "launcher/scramble.h"

namespace qm::payload {
namespace {

void appendText(std::vector<std::byte>& out, const std::string& text) {
  appendChars(out, text);
  out.push_back(std::byte{0});
}

}  // namespace

// Records follow each other without padding or a count: the name "a" with two content bytes takes
// 1 + 1 + 4 + 2 = 8 bytes.
std::vector<std::byte> encodeModuleRecords(std::span<const ModuleFile> modules) {
  std::vector<std::byte> out;
  for (const ModuleFile& module : modules) {
    appendText(out, module.name);
    appendStruct(out, static_cast<std::uint32_t>(module.content.size()));
    appendBytes(out, module.content.data(), module.content.size());
  }
  return out;
}

std::vector<std::byte> compressStream(std::span<const std::byte> data) {
  uLongf capacity = ::compressBound(static_cast<uLong>(data.size()));
  std::vector<std::byte> out(capacity);
  // capacity goes in as the room available and comes back as the length written, which the resize
  // below cuts the buffer to.
  if (::compress2(reinterpret_cast<Bytef*>(out.data()), &capacity,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not compress the module records");
  }
  out.resize(capacity);
  return out;
}

PayloadFields PayloadFields::holding(std::span<const std::byte> records, std::uint32_t directoryId,
                                     std::string directoryName, std::array<std::uint8_t, 4> key) {
  PayloadFields fields;
  fields.directoryId = directoryId;
  fields.key = key;
  fields.directoryName = std::move(directoryName);
  fields.unpackedSize = static_cast<std::uint32_t>(records.size());
  fields.stream = compressStream(records);
  return fields;
}

std::vector<std::byte> buildPayload(const PayloadFields& fields) {
  std::vector<std::byte> out;
  PayloadHeader header{};
  header.magic = fields.magic;
  header.directoryId = fields.directoryId;
  std::memcpy(header.key, fields.key.data(), sizeof header.key);
  appendStruct(out, header);
  appendText(out, fields.directoryName);
  appendStruct(out, PackedBlockHeader{fields.packedBlockMagic, fields.unpackedSize});
  appendBytes(out, fields.stream.data(), fields.stream.size());
  // Must come last: it takes the key from the header already in out and covers everything appended
  // after that header.
  scramble(out);
  return out;
}

std::vector<std::byte> encodeModuleIndex(std::span<const ModuleFile> modules) {
  std::vector<std::byte> entries;
  for (const ModuleFile& module : modules) {
    appendStruct(entries, ModuleIndexEntry{static_cast<std::uint32_t>(module.content.size()),
                                           moduleChecksum(module.content),
                                           static_cast<std::uint32_t>(module.name.size())});
    appendChars(entries, module.name);
  }
  const ModuleIndexFooter footer{static_cast<std::uint32_t>(entries.size()),
                                 static_cast<std::uint32_t>(modules.size()),
                                 moduleChecksum(entries), kModuleIndexMagic};
  appendStruct(entries, footer);
  return entries;
}

std::vector<std::byte> buildTail(std::span<const std::byte> payload,
                                 std::span<const std::byte> moduleIndex) {
  std::vector<std::byte> out(moduleIndex.begin(), moduleIndex.end());
  out.insert(out.end(), payload.begin(), payload.end());
  appendStruct(out, Trailer{static_cast<std::uint32_t>(payload.size()), kMagic});
  return out;
}

std::uint32_t directoryIdFor(std::span<const std::byte> records) {
  return static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(records.data()),
                                            static_cast<uInt>(records.size())));
}

std::array<std::uint8_t, 4> keyFor(std::uint32_t directoryId) {
  // Any key works; mixing the ID spreads it over all four bytes.
  const std::uint32_t mixed = (directoryId ^ 0x5BD1E995u) * 0x9E3779B1u;
  // Shifts put the lowest byte first whatever the machine's byte order.
  return {static_cast<std::uint8_t>(mixed), static_cast<std::uint8_t>(mixed >> 8),
          static_cast<std::uint8_t>(mixed >> 16), static_cast<std::uint8_t>(mixed >> 24)};
}

}  // namespace qm::payload
