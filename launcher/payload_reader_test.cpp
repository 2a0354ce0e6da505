#include "launcher/payload_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launch_messages.h"
#include "launcher/payload_format.h"
#include "launcher/testing/test_payload.h"
#include "launcher/payload_writer.h"

namespace qm::payload {
namespace {

using testing::bytesOf;
using testing::executableWith;

std::vector<ModuleFile> sampleModules() {
  return {{"krnln.fnr", bytesOf("kernel one")},
          {"EThread.qml", bytesOf("thread library")},
          {"KRNLN.FNE", bytesOf("kernel two")},
          {"empty.qml", {}}};
}

std::vector<std::pair<std::string, std::string>> modulesOf(const UnpackedPayload& payload) {
  std::vector<std::pair<std::string, std::string>> modules;
  payload.forEachModule([&](const ModuleRecord& record) {
    modules.emplace_back(
        std::string(record.name),
        std::string(reinterpret_cast<const char*>(record.content.data()), record.content.size()));
  });
  return modules;
}

std::string messageOf(const Result<UnpackedPayload>& result) {
  return result.ok() ? "(accepted)" : result.error().message;
}

TEST(PayloadReader, ReadsBackWhatTheWriterWrote) {
  const auto modules = sampleModules();
  const auto executable = testing::executableHolding(modules, 0xBEEF, "MyFolder");
  const auto payload = readUnpackedPayload(executable);
  ASSERT_TRUE(payload.ok()) << payload.error().message;
  EXPECT_EQ(payload->directoryId(), 0xBEEFu);
  EXPECT_EQ(payload->directoryName(), "MyFolder");
  EXPECT_EQ(payload->unpackDirectoryName(), "MyFolder");
  // Of several kernel names the last one wins, in its own spelling.
  EXPECT_EQ(payload->kernelName(), "KRNLN.FNE");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"krnln.fnr", "kernel one"},
      {"EThread.qml", "thread library"},
      {"KRNLN.FNE", "kernel two"},
      {"empty.qml", ""}};
  EXPECT_EQ(modulesOf(*payload), expected);
}

TEST(PayloadReader, AnEmptyNameUnpacksIntoTheDirectoryIdInUpperCaseHex) {
  const auto modules = sampleModules();
  const struct {
    std::uint32_t id;
    const char* name;
  } cases[] = {{255, "E_NFF"}, {0, "E_N0"}, {0xABCDEF01, "E_NABCDEF01"}, {0x10, "E_N10"}};
  for (const auto& c : cases) {
    const auto payload = readUnpackedPayload(testing::executableHolding(modules, c.id));
    ASSERT_TRUE(payload.ok());
    EXPECT_EQ(payload->directoryName(), "");
    EXPECT_EQ(payload->unpackDirectoryName(), c.name);
  }
}

// The trailer must start at least 1000 bytes in: a file of 1008 bytes passes.
TEST(PayloadReader, LengthRule) {
  const auto tail = buildTail(buildPayload(
      PayloadFields::holding(encodeModuleRecords(sampleModules()), 1, "", {9, 8, 7, 6})));
  ASSERT_LT(tail.size(), 1000u);
  const auto passes = readUnpackedPayload(executableWith(tail, 1008 - tail.size()));
  EXPECT_TRUE(passes.ok()) << messageOf(passes);
  EXPECT_EQ(messageOf(readUnpackedPayload(executableWith(tail, 1007 - tail.size()))),
            messages::kInvalidData);
  for (std::size_t length : {0, 1, 7, 8, 9, 1000}) {
    const std::vector<std::byte> small(length, std::byte{0});
    EXPECT_EQ(messageOf(readUnpackedPayload(small)), messages::kInvalidData) << length;
  }
}

// The payload size s must satisfy 4 <= s < file length - 8.
TEST(PayloadReader, PayloadSizeRule) {
  const auto payload = buildPayload(
      PayloadFields::holding(encodeModuleRecords(sampleModules()), 1, "", {1, 2, 3, 4}));
  auto file = executableWith(buildTail(payload), 1200);
  const std::size_t trailerOffset = file.size() - sizeof(Trailer);
  // Sizes that put the payload's start elsewhere in the file fail on the
  // payload's magic, unless the size itself is refused first.
  const struct {
    std::uint32_t size;
    const char* message;
  } cases[] = {
      {3, messages::kInvalidData},
      {0, messages::kInvalidData},
      {0xFFFFFFFF, messages::kInvalidData},
      {0x80000000, messages::kInvalidData},
      {0x7FFFFFFF, messages::kInvalidData},
      {static_cast<std::uint32_t>(trailerOffset), messages::kInvalidData},
      {static_cast<std::uint32_t>(trailerOffset - 1), messages::kPayloadReadFailed},
      {4, messages::kPayloadReadFailed},
  };
  for (const auto& c : cases) {
    auto damaged = file;
    testing::putU32(damaged, trailerOffset, c.size);
    EXPECT_EQ(messageOf(readUnpackedPayload(damaged)), c.message) << c.size;
  }
}

// The largest payload size allowed leaves one byte of the file before it.
TEST(PayloadReader, PayloadSizeOneBelowTheTrailerOffsetIsAccepted) {
  auto payload = buildPayload(
      PayloadFields::holding(encodeModuleRecords(sampleModules()), 1, "", {1, 2, 3, 4}));
  // Bytes after the zlib stream's end are not looked at; they bring the file
  // up to the length rule.
  payload.resize(1008 - 1 - sizeof(Trailer), std::byte{0});
  const auto file = executableWith(buildTail(payload), 1);
  ASSERT_EQ(file.size() - sizeof(Trailer) - payload.size(), 1u);
  const auto accepted = readUnpackedPayload(file);
  EXPECT_TRUE(accepted.ok()) << messageOf(accepted);
}

TEST(PayloadReader, InflationMayProduceLessThanDeclaredButNotMore) {
  const auto records = encodeModuleRecords(sampleModules());
  auto fields = PayloadFields::holding(records, 1, "", {5, 6, 7, 8});

  fields.unpackedSize = static_cast<std::uint32_t>(records.size() + 100);
  const auto larger = readUnpackedPayload(executableWith(buildTail(buildPayload(fields))));
  ASSERT_TRUE(larger.ok()) << messageOf(larger);
  // Only the produced bytes are walked: the slack would be a bad record.
  EXPECT_EQ(larger->data().size(), records.size());
  EXPECT_EQ(modulesOf(*larger).size(), 4u);

  fields.unpackedSize = static_cast<std::uint32_t>(records.size() - 1);
  EXPECT_EQ(messageOf(readUnpackedPayload(executableWith(buildTail(buildPayload(fields))))),
            messages::kDecompressFailed);

  // A declared size near 2^31 is only an upper bound.
  fields.unpackedSize = 0x7FFFFFFF;
  EXPECT_TRUE(readUnpackedPayload(executableWith(buildTail(buildPayload(fields)))).ok());
}

TEST(PayloadReader, ZeroUnpackedBytesHoldNoRecords) {
  auto fields = PayloadFields::holding({}, 1, "", {5, 6, 7, 8});
  fields.unpackedSize = 16;
  const auto payload = readUnpackedPayload(executableWith(buildTail(buildPayload(fields))));
  ASSERT_TRUE(payload.ok()) << messageOf(payload);
  EXPECT_TRUE(payload->data().empty());
  EXPECT_FALSE(payload->kernelName());
  EXPECT_TRUE(modulesOf(*payload).empty());
}

// Records are refused when any part of one runs past the unpacked data, or
// when a name is not one plain file name.
TEST(PayloadReader, RecordWalkRefusesEveryBadRecord) {
  const auto good = encodeModuleRecords(sampleModules());
  const auto withName = [&](std::string name) {
    auto records = good;
    const auto bad = encodeModuleRecords(std::vector<ModuleFile>{{std::move(name), bytesOf("x")}});
    records.insert(records.end(), bad.begin(), bad.end());
    return records;
  };
  const auto truncated = [&](std::size_t drop) {
    return std::vector<std::byte>(good.begin(), good.end() - static_cast<std::ptrdiff_t>(drop));
  };
  const auto lastSizeSetTo = [&](std::uint32_t size) {
    auto records = good;
    // The last record is "empty.qml", NUL, size 0: its size field ends the data.
    testing::putU32(records, records.size() - 4, size);
    return records;
  };
  const struct {
    const char* what;
    std::vector<std::byte> records;
  } cases[] = {
      {"name without NUL",
       [&] {
         auto r = good;
         const auto tail = bytesOf("dangling");
         r.insert(r.end(), tail.begin(), tail.end());
         return r;
       }()},
      {"size field cut short", truncated(2)},
      {"content past the end", lastSizeSetTo(1)},
      {"size near 2^32", lastSizeSetTo(0xFFFFFFFF)},
      {"empty name", withName("")},
      {"dot-dot", withName("..")},
      {"path", withName("../../evil.so")},
      {"backslash", withName("..\\evil")},
      {"control character", withName("a\x01")},
      {"too long", withName(std::string(256, 'n'))},
  };
  for (const auto& c : cases) {
    const auto fields = PayloadFields::holding(c.records, 1, "", {1, 1, 2, 3});
    EXPECT_EQ(messageOf(readUnpackedPayload(executableWith(buildTail(buildPayload(fields))))),
              messages::kInvalidData)
        << c.what;
  }
}

}  // namespace
}  // namespace qm::payload
