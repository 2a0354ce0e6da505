// Helpers for the payload tests: executables assembled from our own writer,
// and one-field changes to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/payload_writer.h"

namespace qm::payload::testing {

// The result has exactly text.size() bytes: no terminating NUL is added, and one inside the view
// is kept.
inline std::vector<std::byte> bytesOf(std::string_view text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

inline std::vector<std::byte> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const std::byte*>(chars.data());
  return {data, data + chars.size()};
}

inline void writeFileBytes(const std::string& path, std::span<const std::byte> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in the machine's byte order and never grows the vector: offset + 4 must
// not exceed its size. memcpy allows an unaligned offset.
inline void putU32(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// `prefixSize` bytes standing for the executable proper, then `tail`.
inline std::vector<std::byte> executableWith(std::span<const std::byte> tail,
                                             std::size_t prefixSize = 1500) {
  // The whole file is filled first and the tail then copied over its end: a 100-byte tail with the
  // default prefix gives 1600 bytes, the tail starting at 1500.
  std::vector<std::byte> file(prefixSize + tail.size(), std::byte{0x90});
  std::copy(tail.begin(), tail.end(), file.begin() + static_cast<std::ptrdiff_t>(prefixSize));
  return file;
}

// An executable whose payload holds `modules`, with their index before it
// as the packer writes it (unless `withIndex` is false).
inline std::vector<std::byte> executableHolding(std::span<const ModuleFile> modules,
                                                std::uint32_t directoryId = 0x1234ABCD,
                                                std::string directoryName = "",
                                                bool withIndex = true) {
  const auto records = encodeModuleRecords(modules);
  const auto fields = PayloadFields::holding(records, directoryId, std::move(directoryName),
                                             {0x11, 0x22, 0x33, 0x44});
  const auto index = withIndex ? encodeModuleIndex(modules) : std::vector<std::byte>();
  return executableWith(buildTail(buildPayload(fields), index));
}

}  // namespace qm::payload::testing
