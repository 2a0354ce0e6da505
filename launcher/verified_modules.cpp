#include "launcher/verified_modules.h"

#include "launcher/byte_appender.h"
#include "launcher/byte_reader.h"
#include "launcher/module_name.h"
#include "launcher/payload_reader.h"
#include "launcher/verified_modules_format.h"
#include "platform/module_file.h"

namespace qm::payload {
namespace {

StoredIdentity stored(const platform::FileStamp& identity) {
  return {identity.device, identity.file, identity.size, identity.modifiedNs, identity.changedNs};
}

platform::FileStamp loaded(const StoredIdentity& identity) {
  return {identity.device, identity.file, identity.size, identity.modifiedNs, identity.changedNs};
}

}  // namespace

PayloadOrigin PayloadOrigin::of(const platform::FileStamp& executable, const PayloadBody& body) {
  return {executable, body.payloadSize(), body.directoryId(), body.unpackedSize(), body.streamCheck()};
}

Result<VerifiedModules> VerifiedModules::parse(std::span<const std::byte> bytes) {
  ByteReader reader(bytes);
  const auto header = reader.read<VerifiedHeader>();
  if (!header) return Error{"too short for its header"};
  if (header->magic != kVerifiedMagic) return Error{"not a verification record"};
  if (header->version != kVerifiedVersion) return Error{"another version of the record"};
  PayloadOrigin origin{loaded(header->executable), header->payloadSize, header->directoryId,
                       header->unpackedSize, header->streamCheck};
  std::vector<VerifiedModule> modules;
  // The count only bounds the loop and reserves no memory: a huge count ends at the first module
  // header that is not there.
  for (std::uint32_t index = 0; index < header->moduleCount; ++index) {
    const auto module = reader.read<VerifiedModuleHeader>();
    if (!module) return Error{"module " + std::to_string(index) + " runs past the end"};
    const auto name = reader.readBytes(module->nameLength);
    if (!name) return Error{"module " + std::to_string(index) + "'s name runs past the end"};
    std::string text(reinterpret_cast<const char*>(name->data()), name->size());
    // The name is later looked up inside the unpack folder, so one such as "krnln/fnr" is refused
    // here, before it can reach provesModulesOf.
    if (!isPlainFileName(text)) return Error{"module " + std::to_string(index) + " has no plain name"};
    modules.push_back({std::move(text), loaded(module->identity)});
  }
  if (!reader.atEnd()) return Error{"bytes after the last module"};
  return VerifiedModules(origin, std::move(modules));
}

std::vector<std::byte> VerifiedModules::encode() const {
  std::vector<std::byte> bytes;
  // The module count and name lengths come from the containers, and names are written without a
  // NUL. Three modules with names of 9, 11 and 9 bytes give 68 + 3 * 44 + 29 = 229 bytes.
  appendStruct(bytes, VerifiedHeader{kVerifiedMagic, kVerifiedVersion, stored(origin_.executable),
                               origin_.payloadSize, origin_.directoryId, origin_.unpackedSize,
                               origin_.streamCheck, static_cast<std::uint32_t>(modules_.size())});
  for (const VerifiedModule& module : modules_) {
    appendStruct(bytes, VerifiedModuleHeader{stored(module.identity),
                                          static_cast<std::uint32_t>(module.name.size())});
    appendChars(bytes, module.name);
  }
  return bytes;
}

bool VerifiedModules::provesModulesOf(const PayloadOrigin& origin, platform::NativeFolder folder) const {
  if (origin_ != origin || modules_.empty()) return false;
  for (const VerifiedModule& module : modules_) {
    const auto present = platform::stampOfEntry(folder, module.name);
    if (!present || *present != module.identity) return false;
  }
  return true;
}

std::optional<VerifiedModules> readVerifiedRecord(const platform::PrivateDirectory& directory) {
  const auto bytes = readModuleFile(directory, kVerifiedRecordName, kMaximumVerifiedRecordSize);
  if (!bytes) return std::nullopt;
  auto record = VerifiedModules::parse(*bytes);
  if (!record) return std::nullopt;
  return std::move(*record);
}

std::optional<std::string> VerifiedModules::kernelName() const {
  std::optional<std::string> kernel;
  // There is no early exit, so a later match replaces an earlier one: "krnln.fnr", "EThread.qml",
  // "KRNLN.FNE" gives "KRNLN.FNE".
  for (const VerifiedModule& module : modules_)
    if (isKernelName(module.name)) kernel = module.name;
  return kernel;
}

}  // namespace qm::payload
