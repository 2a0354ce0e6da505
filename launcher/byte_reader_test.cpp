/*
 * Checks on small literal ranges that reads hand out the bytes in order, and that a read which
 * does not fit gives nothing and leaves the position where it was.
 */
#include "launcher/byte_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qm::payload {
namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(std::byte(static_cast<unsigned char>(v)));
  return out;
}

TEST(PayloadByteReader, ReadsLittleEndianWordsAndStopsAtTheEnd) {
  const auto data = bytes({0x78, 0x56, 0x34, 0x12, 0xAA});
  ByteReader reader(data);
  EXPECT_EQ(reader.readU32(), 0x12345678u);
  EXPECT_EQ(reader.remaining(), 1u);
  EXPECT_FALSE(reader.readU32());
  // A failed read does not move.
  EXPECT_EQ(reader.position(), 4u);
  EXPECT_TRUE(reader.readBytes(1));
  EXPECT_TRUE(reader.atEnd());
}

TEST(PayloadByteReader, RefusesCountsThatWouldWrapOrRunPastTheEnd) {
  const auto data = bytes({1, 2, 3});
  ByteReader reader(data);
  EXPECT_TRUE(reader.readBytes(1));
  // One byte is consumed, so position 1 plus the largest size_t would wrap to 0 and seem to fit;
  // readBytes compares the count with the 2 remaining bytes instead.
  EXPECT_FALSE(reader.readBytes(std::numeric_limits<std::size_t>::max()));
  EXPECT_FALSE(reader.readBytes(3));
  EXPECT_TRUE(reader.readBytes(2));
}

TEST(PayloadByteReader, TextNeedsItsNulWithinTheRange) {
  const auto data = bytes({'a', 'b', 0, 0, 'c'});
  ByteReader reader(data);
  EXPECT_EQ(reader.readCString(), "ab");
  EXPECT_EQ(reader.readCString(), "");
  EXPECT_FALSE(reader.readCString());
  // "ab" with its NUL took 3 bytes and the empty text 1; the failed search from 'c' adds nothing.
  EXPECT_EQ(reader.position(), 4u);
  ByteReader empty(std::span<const std::byte>{});
  EXPECT_FALSE(empty.readCString());
}

}  // namespace
}  // namespace qm::payload
