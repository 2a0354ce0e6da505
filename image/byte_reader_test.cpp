/*
 * Checks the reader's bounds, byte order and error texts, and that a cursor stays put when a read
 * fails.
 */
#include "image/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace qm {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// Sizes and counts near 2^64 must fail, not wrap around and pass.
TEST(ByteReader, BoundsHoldAtTheEdges) {
  const std::vector<std::byte> block(16);
  const ByteReader reader(block, "the block");
  EXPECT_TRUE(reader.fits(16, 0));
  EXPECT_TRUE(reader.fits(0, 16));
  EXPECT_FALSE(reader.fits(17, 0));
  // Added up, these would wrap to 7 and seem to fit; the next pair would wrap to 1.
  EXPECT_FALSE(reader.fits(8, kMax));
  EXPECT_FALSE(reader.fits(kMax, 2));
  EXPECT_TRUE(reader.fitsArray(8, 2, 4));
  EXPECT_FALSE(reader.fitsArray(8, 3, 4));
  // The count is 2^63, so multiplying by 2 would wrap to 0 bytes.
  EXPECT_FALSE(reader.fitsArray(0, kMax / 2 + 1, 2));
  // A word at 13 would end at 17, one past the block; at 12 it ends exactly at 16.
  EXPECT_FALSE(reader.u32(13, "word").ok());
  EXPECT_TRUE(reader.u32(12, "word").ok());
}

TEST(ByteReader, ReadsLittleEndianAndNamesWhatFailed) {
  const std::vector<std::byte> block = {std::byte{0x78}, std::byte{0x56}, std::byte{0x34},
                                        std::byte{0x12}, std::byte{'a'},  std::byte{0},
                                        std::byte{'b'}};
  // The base shifts only the offsets in messages: reads still count from 0, and offset 6 is
  // reported as 0x106.
  const ByteReader reader(block, "the block", 0x100);
  EXPECT_EQ(reader.u32(0, "word").value(), 0x12345678u);
  EXPECT_EQ(reader.u16(2, "half").value(), 0x1234u);
  EXPECT_EQ(reader.i32(0, "word").value(), 0x12345678);
  EXPECT_EQ(reader.cstring(4, "text").value(), "a");
  // Offset 5 is the NUL itself, which gives an empty string rather than an error.
  EXPECT_EQ(reader.cstring(5, "text").value(), "");
  EXPECT_EQ(reader.cstring(6, "text").error().message,
            "text at 0x106 is not terminated inside the block (0x7)");
  // Offset 7 is the block's size, so no byte is left to search and the message differs from the
  // unterminated case.
  EXPECT_EQ(reader.cstring(7, "text").error().message, "text at 0x107 runs past the block (0x7)");
  EXPECT_EQ(reader.u32(4, "count").error().message, "count at 0x104 runs past the block (0x7)");
  EXPECT_EQ(reader.zeros(4, 2, "gap").error().message, "gap at 0x104 is not zero");
}

TEST(ByteCursor, AdvancesOnlyOnSuccess) {
  const std::vector<std::byte> block = {std::byte{2},   std::byte{0},   std::byte{0}, std::byte{0},
                                        std::byte{'h'}, std::byte{'i'}, std::byte{0}};
  const ByteReader reader(block, "the block");
  ByteCursor cursor(reader, 0);
  EXPECT_EQ(cursor.countedText("text").value(), "hi");
  EXPECT_EQ(cursor.position(), 6u);
  // One byte is left and a word needs four. The position must stay at 6 for the checks that
  // follow.
  EXPECT_FALSE(cursor.u32("word").ok());
  EXPECT_EQ(cursor.position(), 6u);
  EXPECT_EQ(cursor.atEnd("record").error().message,
            "record at 0x6 is followed by 0x1 unexpected bytes");
  EXPECT_TRUE(cursor.zeros(1, "tail").ok());
  EXPECT_TRUE(cursor.atEnd("record").ok());
}

}  // namespace
}  // namespace qm
