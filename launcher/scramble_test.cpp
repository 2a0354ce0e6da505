#include "launcher/scramble.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::payload {
namespace {

std::vector<std::byte> plainPayload(std::size_t size) {
  std::vector<std::byte> payload(size, std::byte{0});
  const std::uint8_t header[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0xA0, 0xA1, 0xA2, 0xA3};
  for (std::size_t i = 0; i < 12 && i < size; ++i) payload[i] = std::byte{header[i]};
  return payload;
}

TEST(Scramble, BodyByteAtOffsetJTakesKeyByteAtEightPlusJPlusOneModFour) {
  auto payload = plainPayload(20);
  scramble(payload);
  // The first body byte takes k1, the fourth k0, the fifth k1 again.
  const std::uint8_t expected[8] = {0xA1, 0xA2, 0xA3, 0xA0, 0xA1, 0xA2, 0xA3, 0xA0};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(payload[12 + i], std::byte{expected[i]}) << i;
  const auto untouched = plainPayload(20);
  EXPECT_TRUE(std::equal(payload.begin(), payload.begin() + 12, untouched.begin()));
}

// Every length, so that every body byte is seen at every place within the
// words the body is combined in, the last partial one included.
TEST(Scramble, EveryBodyByteOfEveryLengthTakesItsKeyByte) {
  const std::uint8_t key[4] = {0xA0, 0xA1, 0xA2, 0xA3};
  for (std::size_t size = 12; size <= 45; ++size) {
    auto payload = plainPayload(size);
    scramble(payload);
    for (std::size_t j = 12; j < size; ++j)
      EXPECT_EQ(payload[j], std::byte{key[(j + 1) % 4]}) << "size " << size << " offset " << j;
  }
}

TEST(Scramble, IsItsOwnInverse) {
  auto payload = plainPayload(1031);
  for (std::size_t i = 12; i < payload.size(); ++i)
    payload[i] = std::byte(static_cast<std::uint8_t>(i * 7));
  const auto original = payload;
  scramble(payload);
  EXPECT_NE(payload, original);
  scramble(payload);
  EXPECT_EQ(payload, original);
}

TEST(Scramble, LeavesAPayloadShorterThanItsHeaderAlone) {
  auto payload = plainPayload(11);
  const auto original = payload;
  scramble(payload);
  EXPECT_EQ(payload, original);
}

}  // namespace
}  // namespace qm::payload
