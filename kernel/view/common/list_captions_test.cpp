/*
 * Checks captionsOfLists against the shared test window, both as built and with two labels put out
 * of reach, and nameOfCaption on short literals.
 */
#include "kernel/view/common/list_captions.h"

#include <gtest/gtest.h>

#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

TEST(CaptionsOfLists, AreTheLabelsRightAboveThem) {
  const std::map<uint32_t, uint32_t> expected = {{testing::kLeftList, testing::kLeftLabel},
                                                 {testing::kRightList, testing::kRightLabel},
                                                 {testing::kBottomList, testing::kBottomLabel}};
  EXPECT_EQ(captionsOfLists(testing::testWindow()), expected);
}

TEST(CaptionsOfLists, LeaveAListWithoutALabelAboveItWithoutOne) {
  WindowDescription window = testing::testWindow();
  for (UnitDescription& unit : window.units) {
    // A caption may end at most 24 pixels above its list, so 40 more rules this label out wherever
    // it stood in the allowed range.
    if (unit.id == testing::kRightLabel) unit.rect.top -= 40;  // far above its list
    if (unit.id == testing::kBottomLabel) unit.shown = false;  // not on screen
  }
  const std::map<uint32_t, uint32_t> expected = {{testing::kLeftList, testing::kLeftLabel}};
  EXPECT_EQ(captionsOfLists(window), expected);
}

TEST(NameOfCaption, LeavesOutTheShapesItStartsWith) {
  EXPECT_EQ(nameOfCaption("▼保留文件"), "保留文件");
  // The shape goes as three bytes, then the space as one.
  EXPECT_EQ(nameOfCaption("▼ To keep"), "To keep");
  EXPECT_EQ(nameOfCaption("Left"), "Left");
  EXPECT_EQ(nameOfCaption("a▼"), "a▼");
  EXPECT_EQ(nameOfCaption(""), "");
}

}  // namespace
}  // namespace qm::kernel
