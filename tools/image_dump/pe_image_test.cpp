#include "tools/image_dump/pe_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "image/byte_reader.h"
#include "image/testing/test_image.h"
#include "platform/self_path.h"
#include "tools/image_dump/dump_command.h"
#include "tools/image_dump/pe_test_file.h"

namespace qm {
namespace {

const std::vector<std::byte> kContent = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4},
                                         std::byte{5}};

TEST(PeImage, FindsTheSectionAndTakesTheWidthFromTheMagic) {
  for (auto [magic, width] : {std::pair{uint16_t{0x10B}, FieldWidth::k32Bit},
                              std::pair{uint16_t{0x20B}, FieldWidth::k64Bit}}) {
    SCOPED_TRACE(magic);
    const auto file = testing::writePeFile(kContent, {.magic = magic});
    platform::MemoryInputFile input(file.bytes);
    ASSERT_TRUE(isPe(input));
    auto image = findPeImage(input);
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->at, file.contentAt);
    // The section's size in memory, not its padded size in the file.
    EXPECT_EQ(image->block, kContent);
  }
}

TEST(PeImage, RefusesBadExecutables) {
  struct Case {
    const char* name;
    testing::PeFileShape shape;
    std::function<void(testing::PeFile&)> damage;
    std::function<std::string(const testing::PeFile&)> message;
  };
  const Case cases[] = {
      {"no image section",
       {.sectionName = "qm_imag"},
       [](auto&) {},
       [](auto&) { return "the executable has no section qm_image"; }},
      {"a longer name that starts the same",
       {.sectionName = "qm_image"},
       [](auto& f) { f.bytes[f.namedHeaderAt + 7] = std::byte{'x'}; },
       [](auto&) { return "the executable has no section qm_image"; }},
      {"truncated DOS header",
       {},
       [](auto& f) { f.bytes.resize(0x30); },
       [](auto&) { return "PE header offset at 0x3c runs past the file (0x30)"; }},
      {"PE header past the file",
       {},
       [](auto& f) { testing::putU32(f.bytes, 0x3C, 0x100000); },
       [](auto& f) {
         return "PE header at 0x100000 runs past the file (" + hex(f.bytes.size()) + ")";
       }},
      {"no signature",
       {},
       [](auto& f) { f.bytes[f.signatureAt + 1] = std::byte{'X'}; },
       [](auto&) { return "PE signature at 0x80 is not \"PE\\0\\0\""; }},
      {"unknown optional header",
       {.magic = 0x107},
       [](auto&) {},
       [](auto&) { return "optional header magic 0x107 at 0x98 is neither PE32 nor PE32+"; }},
      {"section table past the file",
       {},
       [](auto& f) {
         f.bytes[f.signatureAt + 6] = std::byte{0xFF};
         f.bytes[f.signatureAt + 7] = std::byte{0xFF};
       },
       [](auto& f) {
         return "section table of 65535 entries at " + hex(f.namedHeaderAt - 40) +
                " runs past the file (" + hex(f.bytes.size()) + ")";
       }},
      {"image past the file",
       {},
       [](auto& f) { testing::putU32(f.bytes, f.namedHeaderAt + 20, 0x100000); },
       [](auto& f) {
         return "section qm_image (0x5 bytes) at 0x100000 runs past the file (" +
                hex(f.bytes.size()) + ")";
       }},
      {"more in memory than in the file",
       {},
       [](auto& f) { testing::putU32(f.bytes, f.namedHeaderAt + 8, 0x1000); },
       [](auto&) { return "section qm_image holds only 0x200 of its 0x1000 bytes in the file"; }},
      {"nothing in the file",
       {},
       [](auto& f) { testing::putU32(f.bytes, f.namedHeaderAt + 16, 0); },
       [](auto&) { return "section qm_image holds no bytes in the file"; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto file = testing::writePeFile(kContent, test.shape);
    test.damage(file);
    platform::MemoryInputFile input(file.bytes);
    auto image = findPeImage(input);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().message, test.message(file));
  }
}

// The test program itself, as the toolchain laid it out, carries no image.
TEST(PeImage, ReadsTheToolchainsSectionHeaders) {
  const auto self = platform::selfExecutablePath();
  ASSERT_TRUE(self);
  auto file = platform::openInputFile(*self);
  ASSERT_TRUE(file.ok()) << file.error().message;
  if (!isPe(**file)) GTEST_SKIP() << "the test program is not a PE file here";
  auto image = findPeImage(**file);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error().message, "the executable has no section qm_image");
}

#ifdef QM_PROGRAM
// The cross-built program, as the MinGW linker laid it out: its image section
// holds the whole program image, and the tool prints it.
TEST(PeImage, ReadsTheCrossBuiltProgram) {
  auto file = platform::openInputFile(QM_PROGRAM);
  ASSERT_TRUE(file.ok()) << file.error().message;
  ASSERT_TRUE(isPe(**file));
  auto image = findPeImage(**file);
  ASSERT_TRUE(image.ok()) << image.error().message;
  EXPECT_EQ(image->width, FieldWidth::k64Bit);
  auto parsed = ProgramImage::parse(image->block, image->width);
  EXPECT_TRUE(parsed.ok()) << parsed.error().message;

  const std::string_view arguments[] = {QM_PROGRAM};
  std::ostringstream out, err;
  EXPECT_EQ(runDumpCommand(arguments, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("window"), std::string::npos) << out.str();
}
#endif

}  // namespace
}  // namespace qm
