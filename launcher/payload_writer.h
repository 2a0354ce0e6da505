// Writing a payload: the packer's core, and the tests' way of building
// payloads that are damaged in exactly one field.
//
//   encodeModuleRecords   modules -> the unpacked record bytes
//   PayloadFields         every field of a payload, set as the caller wants
//   buildPayload          fields -> the scrambled payload bytes
//   encodeModuleIndex     modules -> the module index (module_index_format.h)
//   buildTail             index and payload -> index + payload + trailer,
//                         ready to append
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "launcher/payload_format.h"

namespace qm::payload {

struct ModuleFile {
  std::string name;
  std::vector<std::byte> content;
};

std::vector<std::byte> encodeModuleRecords(std::span<const ModuleFile> modules);

// One zlib stream holding `data`.
std::vector<std::byte> compressStream(std::span<const std::byte> data);

struct PayloadFields {
  std::uint32_t magic = kMagic;
  std::uint32_t directoryId = 0;
  std::array<std::uint8_t, 4> key{};
  std::string directoryName;  // written with its NUL
  std::uint32_t packedBlockMagic = kPackedBlockMagic;
  std::uint32_t unpackedSize = 0;
  std::vector<std::byte> stream;

  // The fields of a well-formed payload holding `records`.
  static PayloadFields holding(std::span<const std::byte> records, std::uint32_t directoryId,
                               std::string directoryName, std::array<std::uint8_t, 4> key);
};

std::vector<std::byte> buildPayload(const PayloadFields& fields);

// The module index of `modules`, entries and footer.
std::vector<std::byte> encodeModuleIndex(std::span<const ModuleFile> modules);

// `moduleIndex` (none when empty), `payload` and the trailer.
std::vector<std::byte> buildTail(std::span<const std::byte> payload,
                                 std::span<const std::byte> moduleIndex = {});

// The directory ID the packer gives a set of records: a hash of them, so that
// different builds unpack into different folders.
std::uint32_t directoryIdFor(std::span<const std::byte> records);

// The key the packer scrambles with, derived from the directory ID so that
// the same modules always give the same executable.
std::array<std::uint8_t, 4> keyFor(std::uint32_t directoryId);

}  // namespace qm::payload
