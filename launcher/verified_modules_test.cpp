/*
 * Checks the record's byte form without touching any file: one test sends a sample through encode
 * and parse and compares the parts, the other damages the encoded sample and expects the exact
 * message for each kind of damage. Both start from sampleRecord, and the offsets and module
 * numbers in the damage table depend on its contents.
 */
#include "launcher/verified_modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "launcher/verified_modules_format.h"

namespace qm::payload {
namespace {

// The numbers within each identity differ, so fields swapped on one side of the round trip would
// show. Two names count as the kernel's, with the last one in different case.
VerifiedModules sampleRecord() {
  return VerifiedModules(PayloadOrigin{{1, 2, 3, 4, 5}, 600, 0xFF, 1200, 0xA1B2C3D4},
                         {{"krnln.fnr", {1, 20, 300, 40, 50}},
                          {"EThread.qml", {1, 21, 30, 41, 51}},
                          {"KRNLN.FNE", {1, 22, 31, 42, 52}}});
}

TEST(VerifiedModules, ReadsBackWhatItWroteAndFindsTheLastKernelName) {
  const VerifiedModules record = sampleRecord();
  const auto parsed = VerifiedModules::parse(record.encode());
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed->origin(), record.origin());
  EXPECT_EQ(parsed->modules(), record.modules());
  EXPECT_EQ(parsed->kernelName(), "KRNLN.FNE");
}

// Each row damages one field of a record our writer made.
TEST(VerifiedModules, RefusesEveryDamagedRecord) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::byte>&)> damage;
    std::string message;
  };
  const auto putU32 = [](std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
  };
  // Offset of the first name's bytes: 68 + 44 = 112. Adding 5 reaches the dot of "krnln.fnr",
  // which the table turns into "krnln/fnr".
  constexpr std::size_t kFirstName = sizeof(VerifiedHeader) + sizeof(VerifiedModuleHeader);
  // Module numbers in the messages count from 0. The sample has three modules, so a count of 4
  // fails at module 3, and cutting the final byte leaves module 2 with 8 of its 9 name bytes.
  const Case cases[] = {
      {"too short", [](auto& b) { b.resize(sizeof(VerifiedHeader) - 1); }, "too short for its header"},
      {"magic", [&](auto& b) { putU32(b, 0, 0x52564D52); }, "not a verification record"},
      {"version", [&](auto& b) { putU32(b, 4, 2); }, "another version of the record"},
      {"one module more than there is",
       [&](auto& b) { putU32(b, offsetof(VerifiedHeader, moduleCount), 4); },
       "module 3 runs past the end"},
      {"name runs past the end",
       [&](auto& b) { b.resize(b.size() - 1); },
       "module 2's name runs past the end"},
      {"name with a folder in it",
       [](auto& b) { b[kFirstName + 5] = std::byte{'/'}; },
       "module 0 has no plain name"},
      {"bytes after the last module", [](auto& b) { b.push_back(std::byte{0}); },
       "bytes after the last module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row encodes a fresh sample, so damage from one row does not carry into the next.
    auto bytes = sampleRecord().encode();
    c.damage(bytes);
    const auto parsed = VerifiedModules::parse(bytes);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

}  // namespace
}  // namespace qm::payload
