#include "launcher/module_index.h"

#include <zlib.h>

#include <algorithm>

#include "launcher/byte_reader.h"
#include "launcher/module_index_format.h"
#include "launcher/module_name.h"
#include "launcher/payload_format.h"
#include "launcher/payload_reader.h"

namespace qm::payload {

std::uint32_t moduleChecksum(std::span<const std::byte> bytes, std::uint32_t running) {
  // zlib takes at most 4 GiB - 1 bytes a call.
  constexpr std::size_t kPiece = 1u << 30;
  for (std::size_t done = 0; done < bytes.size(); done += kPiece) {
    const auto piece = bytes.subspan(done, std::min(kPiece, bytes.size() - done));
    running = static_cast<std::uint32_t>(::crc32(
        running, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
  }
  return running;
}

ModuleIndex ModuleIndex::of(const UnpackedPayload& payload) {
  std::vector<IndexedModule> modules;
  payload.forEachModule([&](const ModuleRecord& record) {
    modules.push_back({std::string(record.name), static_cast<std::uint32_t>(record.content.size()),
                       moduleChecksum(record.content)});
  });
  return ModuleIndex(std::move(modules));
}

Result<ModuleIndex> ModuleIndex::parse(std::span<const std::byte> entries,
                                       std::uint32_t moduleCount) {
  ByteReader reader(entries);
  std::vector<IndexedModule> modules;
  for (std::uint32_t index = 0; index < moduleCount; ++index) {
    const auto entry = reader.read<ModuleIndexEntry>();
    if (!entry) return Error{"module " + std::to_string(index) + " runs past the end"};
    const auto name = reader.readBytes(entry->nameLength);
    if (!name) return Error{"module " + std::to_string(index) + "'s name runs past the end"};
    std::string text(reinterpret_cast<const char*>(name->data()), name->size());
    if (!isPlainFileName(text))
      return Error{"module " + std::to_string(index) + " has no plain name"};
    modules.push_back({std::move(text), entry->size, entry->checksum});
  }
  if (!reader.atEnd()) return Error{"bytes after the last module"};
  return ModuleIndex(std::move(modules));
}

std::optional<std::string> ModuleIndex::kernelName() const {
  std::optional<std::string> kernel;
  for (const IndexedModule& module : modules_)
    if (isKernelName(module.name)) kernel = module.name;
  return kernel;
}

std::optional<ModuleIndex> readModuleIndex(platform::InputFile& file, std::uint32_t payloadSize) {
  const auto length = file.length();
  const std::uint64_t tail = std::uint64_t{payloadSize} + sizeof(Trailer);
  if (!length || *length < tail + sizeof(ModuleIndexFooter)) return std::nullopt;
  const std::uint64_t footerOffset = *length - tail - sizeof(ModuleIndexFooter);
  ModuleIndexFooter footer{};
  if (!file.readAt(footerOffset, std::as_writable_bytes(std::span(&footer, 1))) ||
      footer.magic != kModuleIndexMagic || footer.entriesSize > kMaximumModuleIndexEntriesSize ||
      footer.entriesSize > footerOffset) {
    return std::nullopt;
  }
  std::vector<std::byte> entries(footer.entriesSize);
  if (!file.readAt(footerOffset - footer.entriesSize, entries) ||
      moduleChecksum(entries) != footer.entriesCheck) {
    return std::nullopt;
  }
  auto index = ModuleIndex::parse(entries, footer.moduleCount);
  if (!index) return std::nullopt;
  return std::move(*index);
}

}  // namespace qm::payload
