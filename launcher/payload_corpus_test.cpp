// Replays the fuzzer's corpus through the payload reader, so that every
// input it holds (the packer's seeds and whatever fuzzing added) keeps being
// read without fault in the ordinary suite and under the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/payload_reader.h"
#include "launcher/testing/test_payload.h"

namespace qm::payload {
namespace {

TEST(PayloadCorpus, EveryInputIsReadWithoutFaultAndThePackerSeedsAreAccepted) {
  std::size_t seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QM_FUZZ_CORPUS_DIR)) {
    const auto bytes = testing::readFileBytes(entry.path().string());
    const auto unpacked = readUnpackedPayload(bytes);
    const std::string name = entry.path().filename().string();
    if (name.starts_with("packed-")) {
      ++seeds;
      ASSERT_TRUE(unpacked.ok()) << name << ": " << unpacked.error().message;
      std::size_t records = 0;
      unpacked->forEachModule([&](const ModuleRecord&) { ++records; });
      EXPECT_GT(records, 0u) << name;
    }
  }
  EXPECT_GE(seeds, 4u);
}

}  // namespace
}  // namespace qm::payload
