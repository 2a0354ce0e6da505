/*
 * Checks the image writer and reader against each other and against layouts worked out by hand.
 * The tests start from testing::sampleContents(); all but the writer's refusals turn it into a
 * block with written() and parse that block. Round trips compare contents and bytes, the layout
 * test recomputes where the headers lie, and the refusal tests change one thing in a fresh copy
 * and compare the error message. Expected numbers such as 0x18, 0x20 and 0x1000 follow from the
 * sample, so a change there has to be carried over here.
 */
#include "image/program_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "image/byte_reader.h"
#include "image/testing/test_image.h"
#include "image/window_definition.h"

namespace qm {
namespace {

using testing::getU32;
using testing::putU32;
namespace fmt = image_format;

// Uses EXPECT because gtest's ASSERT macros return void and cannot stand in a function with a
// result. A failed write marks the test as failed and yields an empty block, so callers get a
// value either way.
std::vector<std::byte> written(const ImageContents& contents) {
  auto bytes = writeImage(contents);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message;
  return bytes.ok() ? *bytes : std::vector<std::byte>{};
}

TEST(ProgramImage, RoundTripsBothWays) {
  for (FieldWidth width : {FieldWidth::k32Bit, FieldWidth::k64Bit}) {
    const ImageContents contents = testing::sampleContents(width);
    const auto bytes = written(contents);
    auto image = ProgramImage::parse(bytes, width);
    ASSERT_TRUE(image.ok()) << image.error().message;
    // Equality covers blockSize and the order of the fix-up words too, so the reader has to report
    // the padded 0x1000 bytes and keep the words unsorted as stored.
    EXPECT_EQ(image->contents(), contents);
    // Writes what the reader returned, not the original contents, so this direction depends on the
    // reader having kept everything.
    EXPECT_EQ(written(image->contents()), bytes);
  }
}

TEST(ProgramImage, ReadsWhereEachPartLies) {
  const auto bytes = written(testing::sampleContents());
  auto image = ProgramImage::parse(bytes, kNativeFieldWidth);
  ASSERT_TRUE(image.ok()) << image.error().message;

  // Two DLL commands and two library entries stand before the chain.
  const uint32_t tableEnd = 0x58 + 2 * 8;
  // Carriage returns separate the fields and a NUL ends each entry. The literal's own closing NUL
  // forms the empty entry that ends the table, and sizeof counts it, so the first section header
  // comes directly after.
  const char kLibraries[] =
      "krnln\rd09f2340818511d396f6aaf844c7e325\r5\r7\rKernel\0"
      "edroptarget\r{9DA96BF9CEBD45c5BFCF94CBE61671F5}\r2\r0\rDrop\0";
  const uint32_t firstSection = tableEnd + sizeof kLibraries;
  EXPECT_EQ(getU32(bytes, 0x24), firstSection);

  const auto& chain = image->chain();
  ASSERT_EQ(chain.size(), 6u);
  const char* names[] = {"const", "form", "help", "code", "var", "@reloc1"};
  uint32_t expectedHeader = firstSection;
  for (size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(chain[i].name, names[i]);
    EXPECT_EQ(chain[i].headerOffset, expectedHeader);
    EXPECT_EQ(chain[i].headerSize, 56 + 4 * chain[i].fixupCount);
    // The loader provides this section's memory: it has a size in memory but neither stored bytes
    // nor a data offset.
    if (chain[i].name == "var") {
      EXPECT_EQ(chain[i].dataOffset, fmt::kNone);
      EXPECT_EQ(chain[i].storedSize, 0u);
      EXPECT_EQ(chain[i].memorySize, 0x20u);
    } else {
      EXPECT_EQ(chain[i].dataOffset, expectedHeader + chain[i].headerSize);
    }
    // Headers and data alternate without gaps. `const` has no fix-ups and 0x18 stored bytes, so
    // the header of `form` lies 56 + 24 = 80 bytes after it; `var` stores nothing, so `@reloc1`
    // follows its 56-byte header directly.
    expectedHeader += chain[i].headerSize + chain[i].storedSize;
  }
  EXPECT_EQ(getU32(bytes, 0x40), chain[0].headerOffset);
  EXPECT_EQ(getU32(bytes, 0x4C), chain[3].headerOffset);
  EXPECT_EQ(getU32(bytes, 0x50), chain[4].headerOffset);
  EXPECT_EQ(image->entryImageOffset(), chain[3].dataOffset + testing::kSampleEntry);
  EXPECT_EQ(getU32(bytes, 0x3C), image->entryImageOffset());

  EXPECT_EQ(image->dllLibraryName(0), "user32");
  EXPECT_EQ(image->dllFunctionName(0), "PeekMessageA");
  // Command 1 uses the same const offset for library and function, which shows that two names may
  // share one text.
  EXPECT_EQ(image->dllFunctionName(1), "user32");
  auto definition = image->windowDefinition();
  ASSERT_TRUE(definition.ok()) << definition.error().message;
  EXPECT_EQ(*definition, testing::sampleWindowDefinition());
}

TEST(ProgramImage, IdGroupsMayRunPastTheDeclaredSize) {
  ImageContents contents = testing::sampleContents();
  // Four groups, each a 4-byte count and one 4-byte field, make 32 bytes. Declaring 28 puts the
  // last field outside the declared size, and the reader still has to return it.
  const uint32_t groupBytes = 4 * 4 + 4 * 4;
  contents.idGroups.declaredSize = groupBytes - 4;
  const auto bytes = written(contents);
  auto image = ProgramImage::parse(bytes, kNativeFieldWidth);
  ASSERT_TRUE(image.ok()) << image.error().message;
  EXPECT_EQ(image->chain().back().storedSize, groupBytes - 4);
  EXPECT_EQ(image->contents().idGroups, contents.idGroups);
  EXPECT_EQ(written(image->contents()), bytes);
}

TEST(ProgramImage, WriterRefusesWhatItCannotLayOut) {
  struct Case {
    const char* name;
    std::function<void(ImageContents&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"missing header section", [](ImageContents& c) { c.sections.erase(c.sections.begin() + 2); },
       "the image has no section `help`"},
      {"name too long", [](ImageContents& c) { c.sections[2].name = std::string(24, 'h'); },
       "section name \"hhhhhhhhhhhhhhhhhhhhhhhh\" must be 1 to 23 bytes without a NUL"},
      {"small block", [](ImageContents& c) { c.blockSize = 0x100; }, "the image needs 0x"},
      {"CR in a library field", [](ImageContents& c) { c.libraries[1].displayName = "a\rb"; },
       "support-library field \"a\rb\" holds a carriage return or a NUL"},
      {"declared size above the groups", [](ImageContents& c) { c.idGroups.declaredSize = 0x100; },
       "ID groups declared size 0x100 exceeds the groups' 0x20 bytes"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ImageContents contents = testing::sampleContents();
    test.change(contents);
    auto bytes = writeImage(contents);
    ASSERT_FALSE(bytes.ok());
    // Compares only the beginning, because the small-block message goes on with a size that
    // depends on the whole layout.
    EXPECT_EQ(bytes.error().message.substr(0, test.message.size()), test.message);
  }
}

// Each case damages one field of the sample image, found through a good
// parse of it, and names the exact message.
TEST(ProgramImage, RefusesMalformedImages) {
  // The sample is padded to 0x1000 bytes, which is the limit the "runs past the image" messages
  // name unless the case shortens the block.
  const auto good = written(testing::sampleContents());
  auto parsed = ProgramImage::parse(good, kNativeFieldWidth);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const auto& chain = parsed->chain();
  const uint32_t constAt = chain[0].headerOffset;
  const uint32_t codeAt = chain[3].headerOffset;
  const uint32_t varAt = chain[4].headerOffset;
  // Start of the ID groups' data. Group 0 has its count at +0 and its single field at +4, so the
  // count of group 1 is at +8.
  const uint32_t relocData = chain[5].dataOffset;

  struct Case {
    const char* name;
    std::function<void(std::vector<std::byte>&)> damage;
    std::string message;
  };
  // Within a section header the cases use +4 for the next header, +12 for the 24-byte name, +40
  // for the stored size, +44 for the data offset and +48 for the fix-up count. The code section
  // has four fix-ups, so its header takes 56 + 16 = 0x48 bytes. In the first library entry, byte 5
  // is the separator after "krnln" and byte 39 the major version, after 5 + 1 + 32 + 1 bytes.
  const Case cases[] = {
      {"truncated header", [](auto& b) { b.resize(0x40); },
       "image header at 0x0 runs past the image (0x40)"},
      {"DLL count past the block", [](auto& b) { putU32(b, 0x38, 0x10000000); },
       "DLL-command count 0x10000000 at 0x38 runs past the image (0x1000)"},
      {"chain outside the block", [](auto& b) { putU32(b, 0x24, 0x5000); },
       "section header at 0x5000 runs past the image (0x1000)"},
      {"chain loops", [&](auto& b) { putU32(b, varAt + 4, constAt); },
       "section chain at " + hex(varAt + 4) + " loops back to " + hex(constAt)},
      {"chain skips bytes", [&](auto& b) { putU32(b, varAt + 4, getU32(b, varAt + 4) + 4); },
       "next section header " + hex(varAt + 56 + 4) + " at " + hex(varAt + 4) +
           " does not follow section `var` (expected " + hex(varAt + 56) + ")"},
      {"section data past the block", [&](auto& b) { putU32(b, constAt + 40, 0x10000); },
       "section `const` data (0x10000 bytes) at " + hex(constAt + 56) +
           " runs past the image (0x1000)"},
      {"data away from its header", [&](auto& b) { putU32(b, constAt + 44, constAt + 60); },
       "section `const` data at " + hex(constAt + 60) + " does not follow its header (expected " +
           hex(constAt + 56) + ")"},
      {"fix-up count past the block", [&](auto& b) { putU32(b, codeAt + 48, 0x10000000); },
       "fix-up count 0x10000000 at " + hex(codeAt) + " runs past the image (0x1000)"},
      {"header size against fix-up count", [&](auto& b) { putU32(b, codeAt + 48, 3); },
       "section header size 0x48 at " + hex(codeAt) + " disagrees with its fix-up count 0x3"},
      {"unterminated section name",
       [&](auto& b) {
         // Fills the whole name field, bytes 12 to 35, so that no NUL is left in it.
         std::fill(b.begin() + codeAt + 12, b.begin() + codeAt + 36, std::byte{'x'});
       },
       "section name at " + hex(codeAt + 12) + " is not terminated"},
      {"ID group count past the block", [&](auto& b) { putU32(b, relocData + 8, 0x10000000); },
       "ID group 1 count 0x10000000 at " + hex(relocData + 8) + " runs past the image (0x1000)"},
      {"header word beside its section", [&](auto& b) { putU32(b, 0x4C, varAt); },
       "header word 0x4c points at " + hex(varAt) + ", not at section `code` (" + hex(codeAt) +
           ")"},
      {"entry outside the code", [&](auto& b) { putU32(b, 0x3C, 0x20); },
       "entry routine offset 0x20 at 0x3c lies outside the code section data (" +
           hex(codeAt + 56 + 16) + " to " + hex(codeAt + 56 + 16 + 0x40) + ")"},
      {"DLL name outside the const data", [&](auto& b) { putU32(b, 0x58, 0x400); },
       "DLL command 0 name at const offset 0x400 lies outside the const section (0x18 bytes)"},
      {"library entry with four fields", [](auto& b) { b[0x58 + 16 + 5] = std::byte{'_'}; },
       "support-library entry at 0x68 has 4 fields, not 5"},
      {"library version not decimal", [](auto& b) { b[0x58 + 16 + 39] = std::byte{'x'}; },
       "support-library major version at 0x68 is not a decimal number (\"x\")"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case damages its own copy; offsets taken from the good parse stay valid because the
    // layout is the same.
    auto bytes = good;
    test.damage(bytes);
    auto image = ProgramImage::parse(bytes, kNativeFieldWidth);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().message, test.message);
  }
}

}  // namespace
}  // namespace qm
