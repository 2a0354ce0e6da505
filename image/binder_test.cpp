/*
 * Tests bindImage by writing sample contents to bytes, parsing them, binding the same buffer in
 * place and reading back either the fields or the error. The fixture supplies the slot cells and
 * var memory whose addresses serve as bases. Successful binds cover the four kinds and a field at
 * the end of the code; the refusals cover a table of damaged images and an image of the other
 * field width.
 */
#include "image/binder.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "image/byte_reader.h"
#include "image/testing/test_image.h"
#include "runtime/runtime_abi.h"

namespace qm {
namespace {

namespace fmt = image_format;
using testing::getField;
using testing::getU32;
using testing::putField;

// Offsets in the tests are multiples of this, so the same expectations hold for 4-byte and 8-byte
// builds.
constexpr uint32_t kWidth = bytesOf(kNativeFieldWidth);

// `addresses` takes its values from the two arrays, so it must stay declared after them. The var
// array has the 0x20 bytes that the sample's var section asks for.
struct BindFixture : ::testing::Test {
  std::array<uintptr_t, QM_SLOT_COUNT> slots{};
  std::array<std::byte, 0x20> var{};
  BindAddresses addresses{reinterpret_cast<uintptr_t>(slots.data()),
                          reinterpret_cast<uintptr_t>(var.data())};

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed write
  // the test goes on with an empty block. The message is evaluated only on failure, which matters
  // because error() may not be called on a success.
  std::vector<std::byte> written(const ImageContents& contents) {
    auto bytes = writeImage(contents);
    EXPECT_TRUE(bytes.ok()) << bytes.error().message;
    return bytes.ok() ? *bytes : std::vector<std::byte>{};
  }
};

TEST_F(BindFixture, EachKindAddsItsBase) {
  auto block = written(testing::sampleContents());
  auto image = ProgramImage::parse(block, kNativeFieldWidth);
  ASSERT_TRUE(image.ok()) << image.error().message;
  ASSERT_TRUE(bindImage(block, *image, addresses).ok());

  const uint32_t code = image->codeDataOffset();
  const uintptr_t codeBase = reinterpret_cast<uintptr_t>(block.data() + code);
  const uintptr_t constBase = reinterpret_cast<uintptr_t>(block.data() + image->constDataOffset());
  // The sample's first four code fields lie back to back, one of each kind, so field k starts at k
  // * kWidth.
  auto cell = [&](uint32_t index) {
    return getField(block, code + index * kWidth, kNativeFieldWidth);
  };
  // The slot constant is a byte offset in steps of 4; dividing by 4 gives the index of the cell.
  EXPECT_EQ(cell(0), reinterpret_cast<uintptr_t>(&slots[QM_SLOT_KERNEL_COMMAND / 4]));
  EXPECT_EQ(cell(1), constBase + 0x08);
  EXPECT_EQ(cell(2), codeBase + 2 * kWidth);
  EXPECT_EQ(cell(3), reinterpret_cast<uintptr_t>(var.data()) + 0x04);
  // Identifier fields stay as stored.
  EXPECT_EQ(getU32(block, code + 4 * kWidth), testing::kSampleWindow);
  // ID fields are 4 bytes at either width and follow the four address fields: with 8-byte fields
  // these two checks read code offsets 0x20 and 0x2C.
  EXPECT_EQ(getU32(block, code + 4 * kWidth + 12), QM_TYPE_LIST_BOX);
}

TEST_F(BindFixture, BindsAFieldAtTheVeryEndOfTheCode) {
  ImageContents contents = testing::sampleContents();
  Section& code = contents.sections[3];
  // The last offset that still fits: with 8-byte fields in 0x40 bytes of code it is 0x38, and 0x38
  // + 8 is exactly 0x40.
  const uint32_t last = static_cast<uint32_t>(code.data->size()) - kWidth;
  // 0x30 is also the highest slot offset, 0x30 / 4 = 12, so this covers both upper limits at once.
  putField(*code.data, last, 0x30, kNativeFieldWidth);
  code.fixupWords.push_back(fmt::fixupWord(fmt::FixupKind::kSlot, last));
  auto block = written(contents);
  auto image = ProgramImage::parse(block, kNativeFieldWidth);
  ASSERT_TRUE(image.ok()) << image.error().message;
  auto bound = bindImage(block, *image, addresses);
  ASSERT_TRUE(bound.ok()) << bound.error().message;
  EXPECT_EQ(getField(block, image->codeDataOffset() + last, kNativeFieldWidth),
            reinterpret_cast<uintptr_t>(&slots[12]));
}

// Each case changes the sample's code section; the binder refuses the image
// and leaves the block as it was.
TEST_F(BindFixture, RefusesWhatItCannotBind) {
  const uint32_t codeSize = 0x40;
  struct Case {
    const char* name;
    // Receives the code section and the whole contents; the first is a reference into the second,
    // so either can be used to make the change.
    std::function<void(Section&, ImageContents&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"field past the end",
       [&](Section& code, ImageContents&) {
         // One byte too far: with 8-byte fields the offset is 0x39 and the field would end at
         // 0x41.
         code.fixupWords.push_back(fmt::fixupWord(fmt::FixupKind::kConst, codeSize - kWidth + 1));
       },
       "address fix-up at code offset " + hex(codeSize - kWidth + 1) +
           " lies outside the code section (0x40 bytes)"},
      {"kind 4", [](Section& code, ImageContents&) { code.fixupWords.push_back((0x38 << 3) | 4); },
       "address fix-up at code offset 0x38 has kind 4, which is not bound"},
      {"kind 7", [](Section& code, ImageContents&) { code.fixupWords.push_back((0x38 << 3) | 7); },
       "address fix-up at code offset 0x38 has kind 7, which is not bound"},
      {"no such slot",
       [](Section& code, ImageContents&) { putField(*code.data, 0, 0x34, kNativeFieldWidth); },
       "address fix-up at code offset 0x0 holds 0x34, which is no runtime slot"},
      {"const offset past the const data",
       [](Section& code, ImageContents&) { putField(*code.data, kWidth, 0x18, kNativeFieldWidth); },
       "address fix-up at code offset " + hex(kWidth) +
           " holds const offset 0x18 past the const data (0x18)"},
      {"var offset past the var memory",
       [](Section& code, ImageContents&) {
         // Equal to the var memory size, so the smallest offset that must be refused.
         putField(*code.data, 3 * kWidth, 0x20, kNativeFieldWidth);
       },
       "address fix-up at code offset " + hex(3 * kWidth) +
           " holds var offset 0x20 past the var memory (0x20)"},
      {"overlapping fields",
       [](Section& code, ImageContents&) {
         // Starts inside the field at offset 0. Overlap is checked before stored values are read,
         // so whatever bytes lie there do not affect the message.
         code.fixupWords.push_back(fmt::fixupWord(fmt::FixupKind::kConst, 1));
       },
       "address fix-ups at code offsets 0x0 and 0x1 overlap"},
      {"fields overlapping by one byte",
       [](Section& code, ImageContents&) {
         // The widest gap that still overlaps: with 8-byte fields the offsets differ by 7, and 8
         // are needed.
         code.fixupWords.push_back(fmt::fixupWord(fmt::FixupKind::kConst, kWidth - 1));
       },
       "address fix-ups at code offsets 0x0 and " + hex(kWidth - 1) + " overlap"},
      {"ID field outside",
       [&](Section&, ImageContents& contents) {
         // A 4-byte field at 0x3d would end at 0x41, one byte past the code.
         contents.idGroups.fields[2].push_back(codeSize - 3);
       },
       "ID field of group 2 at code offset 0x3d lies outside the code section (0x40 bytes)"},
      {"fix-ups outside the code section",
       [](Section&, ImageContents& contents) { contents.sections[0].fixupWords.push_back(0); },
       "section `const` carries address fix-ups; only the code section is bound"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ImageContents contents = testing::sampleContents();
    test.change(contents.sections[3], contents);
    auto block = written(contents);
    auto image = ProgramImage::parse(block, kNativeFieldWidth);
    // The parser has to accept each damaged image, or the refusal under test would not be the
    // binder's.
    ASSERT_TRUE(image.ok()) << image.error().message;
    // A full copy taken just before binding, so that even a single early write shows up in the
    // comparison below.
    const auto before = block;
    auto bound = bindImage(block, *image, addresses);
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(bound.error().message, test.message);
    EXPECT_EQ(block, before);
  }
}

TEST_F(BindFixture, BindsOnlyItsOwnWidth) {
  constexpr FieldWidth kOther =
      kNativeFieldWidth == FieldWidth::k64Bit ? FieldWidth::k32Bit : FieldWidth::k64Bit;
  auto block = written(testing::sampleContents(kOther));
  // Parsed with the width it was written in, so that only the binder has a reason to refuse it.
  auto image = ProgramImage::parse(block, kOther);
  ASSERT_TRUE(image.ok()) << image.error().message;
  auto bound = bindImage(block, *image, addresses);
  ASSERT_FALSE(bound.ok());
  EXPECT_EQ(bound.error().message, "the image has " + std::to_string(bytesOf(kOther)) +
                                       "-byte fix-up fields; this runtime binds " +
                                       std::to_string(kWidth) + "-byte fields");
}

}  // namespace
}  // namespace qm
