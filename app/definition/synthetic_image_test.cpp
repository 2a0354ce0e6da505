/*
 * Writes the synthetic image to bytes, parses those bytes back with 32-bit fields and checks both
 * forms: raw words at fixed offsets, and the parsed sections, fix-ups and ID groups. The fixture
 * repeats this round trip before each test, so the tests share no state. Expected values are
 * literals, so a shift in the layout shows up as a mismatch.
 */
#include "app/definition/synthetic_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "image/testing/test_image.h"

namespace qm {
namespace {

namespace fmt = image_format;
using testing::getU32;

struct SyntheticImage : ::testing::Test {
  void SetUp() override {
    auto written = writeImage(testing::syntheticImage());
    ASSERT_TRUE(written.ok()) << written.error().message;
    bytes = *written;
    auto parsed = ProgramImage::parse(bytes, FieldWidth::k32Bit);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    image.emplace(std::move(*parsed));
  }
  // Declared before `image`, so it is destroyed after it and the parsed bytes outlast the image.
  std::vector<std::byte> bytes;
  std::optional<ProgramImage> image;
};

TEST_F(SyntheticImage, HeaderWordsAndDllTable) {
  const std::pair<uint32_t, uint32_t> words[] = {
      {0x24, 0x166}, {0x28, 1},      {0x2C, 3},     {0x30, 0},     {0x34, 0x0001012F},
      {0x38, 4},     {0x3C, 0x3497}, {0x40, 0x166}, {0x44, 0x2CF}, {0x48, 0xA05},
      {0x4C, 0xA75}, {0x50, 0x351C}, {0x54, 0x166}, {0x58, 0xE8},  {0x5C, 0xF1},
      {0x60, 0xF1},  {0x64, 0xF1},   {0x68, 0xF8},  {0x6C, 0x102}, {0x70, 0x10F},
      {0x74, 0x120},
  };
  for (const auto& [offset, value] : words)
    EXPECT_EQ(getU32(bytes, offset), value) << std::hex << offset;
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 0x24,
                          [](std::byte b) { return b == std::byte{0}; }));
  // Code data offset plus entry offset: 0xCCD + 0x27CA = 0x3497.
  EXPECT_EQ(image->entryImageOffset(), 0x3497u);
  EXPECT_EQ(image->contents().entryCodeOffset, 0x27CAu);
}

TEST_F(SyntheticImage, SectionChain) {
  // Each header starts where the previous data ends: const data at 0x19E plus 0x131 gives 0x2CF.
  // The code header is 600 bytes, 56 plus 136 fix-up words of 4.
  const ChainEntry expected[] = {
      {0x166, "const", 0x1, 56, 0x131, 0x131, 0x19E, 0},
      {0x2CF, "form", 0x1, 56, 0x6FE, 0x6FE, 0x307, 0},
      {0xA05, "help", 0x1, 56, 0x38, 0x38, 0xA3D, 0},
      {0xA75, "code", 0x5, 600, 0x284F, 0x284F, 0xCCD, 136},
      {0x351C, "var", 0x13, 56, 0x10, 0, fmt::kNone, 0},
      {0x3554, "@reloc1", 0x1, 56, 0x2AC, 0x2AC, 0x358C, 0},
  };
  EXPECT_EQ(image->chain(), std::vector<ChainEntry>(std::begin(expected), std::end(expected)));
  // The word counts the form bytes after itself: 0x6FE - 0x24 = 0x6DA.
  EXPECT_EQ(getU32(bytes, 0x307 + 0x20), 0x6DAu);
}

TEST_F(SyntheticImage, FixupsAndIdGroups) {
  std::map<uint32_t, int> kinds;
  const auto& words = image->codeSection().fixupWords;
  for (uint32_t word : words) ++kinds[fmt::fixupKind(word)];
  EXPECT_EQ(kinds, (std::map<uint32_t, int>{{0, 13}, {1, 85}, {2, 35}, {3, 3}}));
  EXPECT_FALSE(std::is_sorted(words.begin(), words.end()));

  const auto& groups = image->contents().idGroups.fields;
  EXPECT_EQ(groups[0].size(), 115u);
  EXPECT_EQ(groups[1].size(), 5u);
  EXPECT_EQ(groups[2].size(), 6u);
  // The 168 fields take 0x2A0 bytes of the 0x2B0 used from 0x358C, which ends at 0x383C.
  EXPECT_EQ(groups[3].size(), 42u);
  // The last field's offset is the last word of the used part, past the
  // declared end 0x3838; the code holds the drop object's type code there.
  EXPECT_EQ(getU32(bytes, 0x3838), testing::kSyntheticLastIdField);
  EXPECT_EQ(getU32(bytes, 0xCCD + testing::kSyntheticLastIdField), 0x00020001u);
  EXPECT_TRUE(std::all_of(bytes.begin() + 0x383C, bytes.end(),
                          [](std::byte b) { return b == std::byte{0}; }));
  EXPECT_EQ(bytes.size(), 0x4000u);
}

TEST_F(SyntheticImage, ReadsBackExactly) {
  EXPECT_EQ(image->contents(), testing::syntheticImage());
  auto again = writeImage(image->contents());
  ASSERT_TRUE(again.ok());
  // Equal contents alone would not show that padding and order are also reproduced byte for byte.
  EXPECT_EQ(*again, bytes);
  auto definition = image->windowDefinition();
  ASSERT_TRUE(definition.ok()) << definition.error().message;
  EXPECT_EQ(definition->units.size(), 11u);
}

}  // namespace
}  // namespace qm
