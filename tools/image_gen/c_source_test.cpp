#include "tools/image_gen/c_source.h"

#include <gtest/gtest.h>

namespace qm::image_gen {
namespace {

TEST(ImageCSource, WritesEachRoutineCellAtItsPlace) {
  const std::vector<uint8_t> image(0x20, 7);
  auto source = imageCSource(image, {{0x08, "first"}, {0x10, "second"}}, 0x04, FieldWidth::k64Bit);
  ASSERT_TRUE(source.ok()) << source.error().message;
  EXPECT_NE(source->find("#include \"runtime/runtime_abi.h\""), std::string::npos);
  EXPECT_NE(source->find("_Static_assert(sizeof(qm_routine) == 8"), std::string::npos);
  EXPECT_NE(
      source->find("  unsigned char bytes0[0x8];\n  qm_routine routine0;\n  qm_routine routine1;\n"
                   "  unsigned char bytes1[0x8];\n"),
      std::string::npos);
  EXPECT_NE(source->find("extern void first(uint32_t count, const qm_cell* args);"),
            std::string::npos);
}

TEST(ImageCSource, RefusesRoutinesItCannotPlace) {
  const std::vector<uint8_t> image(0x20);
  struct Case {
    const char* name;
    std::vector<RoutinePlace> routines;
    FieldWidth width;
    const char* message;
  } cases[] = {
      {"unsorted",
       {{0x10, "b"}, {0x00, "a"}},
       FieldWidth::k64Bit,
       "routine cell a at 0x0 is out of order or overlaps the one before"},
      {"overlapping",
       {{0x00, "a"}, {0x04, "b"}},
       FieldWidth::k64Bit,
       "routine cell b at 0x4 is out of order or overlaps the one before"},
      {"past the end",
       {{0x1C, "a"}},
       FieldWidth::k64Bit,
       "routine cell a at 0x1c runs past the image (0x20)"},
      {"fits at the narrower width",
       {{0x00, "a"}, {0x04, "b"}, {0x1C, "c"}},
       FieldWidth::k32Bit,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = imageCSource(image, c.routines, 0, c.width);
    if (c.message == nullptr) {
      EXPECT_TRUE(source.ok());
    } else {
      ASSERT_FALSE(source.ok());
      EXPECT_EQ(source.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace qm::image_gen
