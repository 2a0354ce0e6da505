/*
 * Checks that a window definition survives writing and reading back, that the written bytes have
 * the expected layout, and that damaged bytes and mismatched units are refused with exact
 * messages. The tests start from testing::sampleWindowDefinition, whose units[1] is a menu item
 * and whose last unit, units[3], is List1. Some of them address bytes by position, so a change to
 * the sample's unit order or to the length of List1's name breaks them.
 */
#include "image/window_definition.h"

#include <gtest/gtest.h>

#include <functional>

#include "image/byte_reader.h"
#include "image/testing/test_image.h"
#include "runtime/runtime_abi.h"

namespace qm {
namespace {

using testing::getU32;
using testing::putU32;

// A failed write is recorded without stopping the test and gives an empty vector, so a failed
// result is not dereferenced.
std::vector<std::byte> written(const WindowDefinition& definition) {
  auto bytes = writeWindowDefinition(definition);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message;
  return bytes.ok() ? *bytes : std::vector<std::byte>{};
}

// The four added controls become units[4] to units[7]. RecordsFollowTheirOffsets relies on the
// total of eight and on the drop object being units[6].
WindowDefinition withEveryKind() {
  WindowDefinition definition = testing::sampleWindowDefinition();
  Control label;
  label.pointerData = cursorPointerData(0);
  label.kindData = LabelData{{1, 0, 0, 0, 1, 0, 0}, "Caption"};
  definition.units.push_back({0x16000130, QM_TYPE_TRANSPARENT_LABEL, "Label3", "", label});
  Control button;
  button.pointerData = cursorPointerData(0);
  button.flags = 5;
  button.events = {{0, 0x40}};
  button.kindData = ButtonData{{1, 0, 1, 1, 0, 0}, "Delete"};
  definition.units.push_back({0x16000131, QM_TYPE_BUTTON, "Button1", "", button});
  // kindData stays at the variant's first alternative, NoKindData, which is what a drop object
  // carries.
  Control drop;
  drop.pointerData = cursorPointerData(0);
  drop.flags = 0;
  drop.events = {{3, 0x44}};
  definition.units.push_back({0x16000132, QM_TYPE_DROP_OBJECT, "Drop1", "", drop});
  // Type code 0x00040002 is library 4, kind 2. The pointer data stays empty and the comment is
  // not, so the round trip covers both.
  Control unknown;
  unknown.kindData = OpaqueKindData{{std::byte{7}, std::byte{0}, std::byte{9}}};
  definition.units.push_back({0x16010001, 0x00040002, "Other", "note", unknown});
  return definition;
}

TEST(WindowDefinition, RoundTripsEveryKind) {
  const WindowDefinition definition = withEveryKind();
  const auto bytes = written(definition);
  auto read = WindowDefinition::parse(bytes);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(*read, definition);
  EXPECT_EQ(written(*read), bytes);
}

TEST(WindowDefinition, RecordsFollowTheirOffsets) {
  const auto bytes = written(withEveryKind());
  const uint32_t count = getU32(bytes, 0x1C);
  ASSERT_EQ(count, 8u);
  EXPECT_EQ(getU32(bytes, 0x20), bytes.size() - 0x24);
  // Two lists of 32-bit words, the unit IDs and then the record offsets, stand between the head
  // and the records: with 8 units the records start at 0x24 + 64 = 0x64.
  const uint32_t area = 0x24 + 8 * count;
  uint32_t expected = 0;
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(getU32(bytes, 0x24 + 4 * count + 4 * i), expected);
    // A record's leading size word does not count itself, hence the extra 4.
    expected += 4 + getU32(bytes, area + expected);
  }
  EXPECT_EQ(area + expected, bytes.size());
  // A drop object has no kind data: its record ends after the 20 zero bytes.
  const uint32_t dropAt = area + getU32(bytes, 0x24 + 4 * count + 4 * 6);
  // The sum is 116. 0x1C - 4 leaves out the size word itself, 6 is "Drop1" with its NUL, 1 is the
  // NUL of the empty comment and 8 is the one event binding.
  EXPECT_EQ(getU32(bytes, dropAt), 0x1Cu - 4 + 6 + 1 + 4 + 32 + 4 + 5 + 12 + 8 + 20);
}

// Damages one field of the sample definition (image offset 0x300 as its base).
TEST(WindowDefinition, RefusesMalformedDefinitions) {
  constexpr uint64_t kBase = 0x300;
  const auto good = written(testing::sampleWindowDefinition());
  const uint32_t count = getU32(good, 0x1C);
  const uint32_t offsets = 0x24 + 4 * count;
  const uint32_t area = 0x24 + 8 * count;
  // Offset entries are 4 bytes each and relative to area, so + 12 selects units[3] and the + 4
  // below selects units[1].
  const uint32_t list = area + getU32(good, offsets + 12);  // List1, the last record
  const uint32_t menu = area + getU32(good, offsets + 4);
  const auto at = [&](uint64_t offset) { return hex(kBase + offset); };
  struct Case {
    const char* name;
    std::function<void(std::vector<std::byte>&)> damage;
    // Compared as a whole. Image offsets in it include kBase; sizes and stored record offsets do
    // not.
    std::string message;
  };
  const Case cases[] = {
      {"truncated head", [](auto& b) { b.resize(0x10); },
       "form head at 0x300 runs past the form section (0x10)"},
      {"head marker", [](auto& b) { putU32(b, 0, 9); }, "form head word 0x9 at 0x300 is not 8"},
      {"byte count", [](auto& b) { putU32(b, 0x20, getU32(b, 0x20) + 1); },
       "form byte count " + hex(good.size() - 0x24 + 1) +
           " at 0x320 disagrees with the section size (" + hex(good.size()) + ")"},
      {"ID list longer than the section", [](auto& b) { putU32(b, 0x1C, 0x1000); },
       "unit count 0x1000 at 0x31c runs past the form section (" + hex(good.size()) + ")"},
      {"record size against the offsets", [&](auto& b) { putU32(b, menu, getU32(b, menu) + 1); },
       "record offset " + hex(getU32(good, offsets + 8)) + " of unit 0x26000111 at " +
           at(offsets + 8) + " disagrees with the record sizes (expected " +
           hex(getU32(good, offsets + 8) + 1) + ")"},
      {"last record short of the end", [&](auto& b) { putU32(b, list, getU32(b, list) - 1); },
       "the records at " + at(area) + " end at " + at(good.size() - 1) +
           ", not at the end of the form section (" + at(good.size()) + ")"},
      {"unterminated name",
       [&](auto& b) { std::fill(b.begin() + list + 0x1C, b.end(), std::byte{'x'}); },
       "unit name at " + at(list + 0x1C) +
           " is not terminated inside the record of unit 0x16000120 (" + hex(good.size() - list) +
           ")"},
      {"event count past the record",
       [&](auto& b) { putU32(b, list + 0x1C + 6 + 1 + 4 + 32 + 4 + 5 + 8, 0x100); },
       "event count 0x100 at " + at(list + 0x1C + 6 + 1 + 4 + 32 + 4 + 5 + 8) +
           " runs past the record of unit 0x16000120 (" + hex(good.size() - list) + ")"},
      {"reserved bytes set", [&](auto& b) { b[list + 8] = std::byte{1}; },
       "bytes after the unit type code at " + at(list + 8) + " is not zero"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh copy for each case, so that damages do not add up.
    auto bytes = good;
    test.damage(bytes);
    auto read = WindowDefinition::parse(bytes, kBase);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, test.message);
  }
}

TEST(WindowDefinition, WriterRefusesBodiesOfAnotherKind) {
  WindowDefinition definition = testing::sampleWindowDefinition();
  definition.units[3].typeCode = QM_TYPE_BUTTON;
  auto bytes = writeWindowDefinition(definition);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error().message, "unit 0x16000120 carries kind data of another unit kind");
  // units[3] is still mismatched here, so the message expected below also requires that the
  // earlier unit is reported first.
  definition.units[1].typeCode = QM_TYPE_LIST_BOX;
  bytes = writeWindowDefinition(definition);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error().message, "unit 0x26000110 is a menu item of another type code");
}

}  // namespace
}  // namespace qm
