#include "launcher/module_index.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "launcher/module_index_format.h"
#include "launcher/payload_reader.h"
#include "launcher/payload_writer.h"
#include "launcher/testing/test_payload.h"

namespace qm::payload {
namespace {

using testing::bytesOf;

std::vector<ModuleFile> sampleModules() {
  return {{"krnln.fnr", bytesOf("kernel one")},
          {"EThread.qml", bytesOf("thread library")},
          {"KRNLN.FNE", bytesOf("kernel two")},
          {"empty.qml", {}}};
}

std::optional<ModuleIndex> indexOf(const std::vector<std::byte>& executable) {
  platform::MemoryInputFile file(executable);
  const auto payload = readPayload(file);
  if (!payload) return std::nullopt;
  return readModuleIndex(file, static_cast<std::uint32_t>(payload->bytes().size()));
}

TEST(ModuleIndex, ChecksumIsZlibsCrc32) {
  // The check value of the CRC-32 used by zlib, PNG and gzip.
  EXPECT_EQ(moduleChecksum(bytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(moduleChecksum(bytesOf("6789"), moduleChecksum(bytesOf("12345"))), 0xCBF43926u);
  EXPECT_EQ(moduleChecksum({}), 0u);
}

TEST(ModuleIndex, ReadsBackWhatThePayloadHolds) {
  const auto modules = sampleModules();
  const auto executable = testing::executableHolding(modules);
  const auto index = indexOf(executable);
  ASSERT_TRUE(index.has_value());
  const auto unpacked = readUnpackedPayload(executable);
  ASSERT_TRUE(unpacked.ok());
  EXPECT_EQ(*index, ModuleIndex::of(*unpacked));
  ASSERT_EQ(index->modules().size(), 4u);
  EXPECT_EQ(index->modules()[1],
            (IndexedModule{"EThread.qml", 14, moduleChecksum(bytesOf("thread library"))}));
  EXPECT_EQ(index->kernelName(), "KRNLN.FNE");
}

TEST(ModuleIndex, AnExecutableWithoutOneHasNone) {
  const auto executable = testing::executableHolding(sampleModules(), 1, "", false);
  EXPECT_FALSE(indexOf(executable).has_value());
  ASSERT_TRUE(readUnpackedPayload(executable).ok());
}

// Each row damages one part of a good index; the start then has none and
// checks the modules against the payload itself.
TEST(ModuleIndex, ADamagedIndexIsNone) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::byte>& entries, ModuleIndexFooter& footer)> damage;
  };
  const auto resealed = [](std::vector<std::byte>& entries, ModuleIndexFooter& footer) {
    footer.entriesSize = static_cast<std::uint32_t>(entries.size());
    footer.entriesCheck = moduleChecksum(entries);
  };
  const Case cases[] = {
      {"magic", [](auto&, ModuleIndexFooter& f) { f.magic ^= 1; }},
      {"entries check", [](auto&, ModuleIndexFooter& f) { f.entriesCheck ^= 1; }},
      {"a changed checksum", [](std::vector<std::byte>& e, auto&) { e[4] ^= std::byte{1}; }},
      {"entries larger than the file",
       [](auto&, ModuleIndexFooter& f) { f.entriesSize = kMaximumModuleIndexEntriesSize; }},
      {"entries larger than an index is",
       [](auto&, ModuleIndexFooter& f) { f.entriesSize = 0x7FFFFFFF; }},
      {"one module more than listed", [](auto&, ModuleIndexFooter& f) { f.moduleCount += 1; }},
      {"one module less than listed", [](auto&, ModuleIndexFooter& f) { f.moduleCount -= 1; }},
      {"a name with a path",
       [&](std::vector<std::byte>& e, ModuleIndexFooter& f) {
         e[sizeof(ModuleIndexEntry)] = std::byte{'/'};
         resealed(e, f);
       }},
      {"a name running past the end",
       [&](std::vector<std::byte>& e, ModuleIndexFooter& f) {
         e.resize(e.size() - 1);
         resealed(e, f);
       }},
  };
  const auto modules = sampleModules();
  const auto good = encodeModuleIndex(modules);
  const auto payload =
      buildPayload(PayloadFields::holding(encodeModuleRecords(modules), 1, "", {1, 2, 3, 4}));
  for (const Case& c : cases) {
    std::vector<std::byte> entries(good.begin(), good.end() - sizeof(ModuleIndexFooter));
    ModuleIndexFooter footer{};
    std::memcpy(&footer, good.data() + entries.size(), sizeof footer);
    c.damage(entries, footer);
    std::vector<std::byte> index = entries;
    const auto* footerBytes = reinterpret_cast<const std::byte*>(&footer);
    index.insert(index.end(), footerBytes, footerBytes + sizeof footer);
    EXPECT_FALSE(indexOf(testing::executableWith(buildTail(payload, index))).has_value()) << c.what;
  }
}

TEST(ModuleIndex, ParsingNamesWhatIsWrong) {
  const auto index = encodeModuleIndex(sampleModules());
  const std::span<const std::byte> entries(index.data(), index.size() - sizeof(ModuleIndexFooter));
  EXPECT_TRUE(ModuleIndex::parse(entries, 4).ok());
  EXPECT_EQ(ModuleIndex::parse(entries, 5).error().message, "module 4 runs past the end");
  EXPECT_EQ(ModuleIndex::parse(entries, 3).error().message, "bytes after the last module");
  EXPECT_EQ(ModuleIndex::parse(entries.first(20), 4).error().message,
            "module 0's name runs past the end");
}

}  // namespace
}  // namespace qm::payload
