/*
 * Tests isElf and findElfImage on small files built in memory and on the test program itself. The
 * good files check content, offset and width for both ELF classes. The bad ones run from one
 * table: a shape goes to writeElfFile, the finished bytes are damaged, and the error must equal
 * the expected message word for word.
 */
#include "tools/image_dump/elf_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "image/byte_reader.h"
#include "image/testing/test_image.h"
#include "platform/self_path.h"
#include "tools/image_dump/elf_test_file.h"

namespace qm {
namespace {

// The length matters: one of the messages expected below gives the section's size as 0x5.
const std::vector<std::byte> kContent = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4},
                                         std::byte{5}};

TEST(ElfImage, FindsTheSectionAndTakesTheWidthFromTheClass) {
  for (auto [elfClass, width] :
       {std::pair{uint8_t{1}, FieldWidth::k32Bit}, std::pair{uint8_t{2}, FieldWidth::k64Bit}}) {
    SCOPED_TRACE(int{elfClass});
    const auto file = testing::writeElfFile(kContent, {.elfClass = elfClass});
    platform::MemoryInputFile input(file.bytes);
    ASSERT_TRUE(isElf(input));
    auto image = findElfImage(input);
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image->width, width);
    // The content directly follows the file header, so the offset is 52 for class 1 and 64 for
    // class 2.
    EXPECT_EQ(image->at, file.contentAt);
    EXPECT_EQ(image->block, kContent);
  }
}

TEST(ElfImage, RefusesBadExecutables) {
  struct Case {
    const char* name;
    testing::ElfFileShape shape;
    // Runs on the finished file, so it can use the offsets that writeElfFile recorded.
    std::function<void(testing::ElfFile&)> damage;
    // Called with the file after the damage, so a length quoted in the message is that of the
    // damaged bytes.
    std::function<std::string(const testing::ElfFile&)> message;
  };
  const Case cases[] = {
      {"no image section",
       {.sectionName = "other"},
       [](auto&) {},
       [](auto&) { return "the executable has no section qm_image"; }},
      {"image without file bytes",
       {.sectionType = 8},
       [](auto&) {},
       [](auto&) { return "section qm_image holds no bytes in the file"; }},
      {"big-endian",
       {.dataEncoding = 2},
       [](auto&) {},
       [](auto&) { return "ELF data encoding at 0x5 is not little-endian"; }},
      {"section table past the file",
       {},
       [](auto& f) { testing::putU32(f.bytes, 0x28, 0x100000); },
       [](auto& f) {
         // The damage at 0x28 changes the low half of the 8-byte e_shoff, whose high half is
         // already zero. Section header 0 is read before the rest of the table, so the message
         // names it alone.
         return "section header 0 at 0x100000 runs past the file (" + hex(f.bytes.size()) + ")";
       }},
      {"image past the file",
       {},
       [](auto& f) { testing::putU32(f.bytes, f.namedHeaderAt + 0x18, 0x100000); },
       [](auto& f) {
         // 0x18 into an ELF64 section header is sh_offset. The size keeps its value of five bytes,
         // so only the place is wrong.
         return "section qm_image (0x5 bytes) at 0x100000 runs past the file (" +
                hex(f.bytes.size()) + ")";
       }},
      {"truncated",
       {},
       [](auto& f) { f.bytes.resize(12); },
       [](auto&) { return "ELF identification at 0x0 runs past the file (0xc)"; }},
      // A count in section 0 that the file cannot hold is refused before any
      // table of that size is read.
      {"section count past the file",
       {},
       [](auto& f) {
         // These two bytes are e_shnum. Zero sends the reader to sh_size of section 0, which lies
         // 0x20 into that header. The value put there, 0x40000000, is 1073741824 entries, or 64
         // GiB of headers at 64 bytes each.
         f.bytes[0x3C] = std::byte{0};
         f.bytes[0x3D] = std::byte{0};
         testing::putU32(f.bytes, f.sectionTableAt + 0x20, 0x40000000);
       },
       [](auto& f) {
         return "section header table of 1073741824 entries at " + hex(f.sectionTableAt) +
                " runs past the file (" + hex(f.bytes.size()) + ")";
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto file = testing::writeElfFile(kContent, test.shape);
    test.damage(file);
    platform::MemoryInputFile input(file.bytes);
    auto image = findElfImage(input);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().message, test.message(file));
  }
}

// The test program itself, as the toolchain laid it out, carries no image.
TEST(ElfImage, ReadsTheToolchainsSectionHeaders) {
  const auto self = platform::selfExecutablePath();
  ASSERT_TRUE(self);
  auto file = platform::openInputFile(*self);
  ASSERT_TRUE(file.ok()) << file.error().message;
  if (!isElf(**file)) GTEST_SKIP() << "the test program is not an ELF file here";
  auto image = findElfImage(**file);
  ASSERT_FALSE(image.ok());
  // This message comes only after the loop has gone through all the sections and read each name,
  // so it shows that the real table was followed to its end.
  EXPECT_EQ(image.error().message, "the executable has no section qm_image");
}

}  // namespace
}  // namespace qm
