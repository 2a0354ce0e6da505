// The module index (launcher/module_index_format.h): what it holds and
// reading it from an executable's tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "base/result.h"

namespace qm::payload {

class UnpackedPayload;

// zlib's CRC-32 of `bytes`, going on from `running` (0 for the first piece).
std::uint32_t moduleChecksum(std::span<const std::byte> bytes, std::uint32_t running = 0);

struct IndexedModule {
  std::string name;
  std::uint32_t size = 0;
  std::uint32_t checksum = 0;
  friend bool operator==(const IndexedModule&, const IndexedModule&) = default;
};

class ModuleIndex {
 public:
  explicit ModuleIndex(std::vector<IndexedModule> modules) : modules_(std::move(modules)) {}

  // What the records of `payload` hold.
  static ModuleIndex of(const UnpackedPayload& payload);
  // The entries of an index whose footer says `moduleCount`; every entry
  // must lie within `entries`, carry a plain file name, and nothing may
  // follow the last one. The message says what is wrong, for the tests.
  static Result<ModuleIndex> parse(std::span<const std::byte> entries, std::uint32_t moduleCount);

  const std::vector<IndexedModule>& modules() const { return modules_; }
  // The last module named like the kernel, in its own letter case.
  std::optional<std::string> kernelName() const;

  friend bool operator==(const ModuleIndex&, const ModuleIndex&) = default;

 private:
  std::vector<IndexedModule> modules_;
};

// The index right before the payload of `payloadSize` bytes at the end of
// `file`; nothing when the tail has none (or a damaged one).
std::optional<ModuleIndex> readModuleIndex(platform::InputFile& file, std::uint32_t payloadSize);

}  // namespace qm::payload
