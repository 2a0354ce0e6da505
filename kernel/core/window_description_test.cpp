/*
 * Checks the conversion from window definition to window description on one shared test window.
 * The test first compares the ids and types of all units in order, then looks up single units with
 * find and checks the fields that depend on the unit's kind, such as a menu's handler or a list
 * box's colours.
 */
#include "kernel/core/window_description.h"

#include <gtest/gtest.h>

#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

// The five offsets all differ, so a handler taken from the wrong unit or event shows up as a wrong
// number.
constexpr testing::TestHandlers kHandlers{
    .startUp = 0x10, .button = 0x18, .contextMenu = 0x20, .drop = 0x28, .menuItem = 0x30};

// Every record becomes one unit, in record order, with what the unit model and
// the views read from it.
TEST(WindowDescription, TakesEveryRecordAsItsUnit) {
  const WindowDefinition definition = testing::testWindowDefinition(kHandlers);
  const WindowDescription window = windowDescriptionOf(definition);
  EXPECT_EQ(window.windowId, testing::kWindow);
  // A differing count has to stop the test here, because the loop indexes both vectors with the
  // same i.
  ASSERT_EQ(window.units.size(), definition.units.size());
  for (std::size_t i = 0; i < window.units.size(); ++i) {
    EXPECT_EQ(window.units[i].id, definition.units[i].id);
    EXPECT_EQ(window.units[i].type, definition.units[i].typeCode);
  }
  ASSERT_NE(window.windowUnit(), nullptr);
  EXPECT_EQ(window.windowUnit()->id, testing::kWindowUnit);
  EXPECT_EQ(window.windowUnit()->text, "Test window");
  EXPECT_EQ(window.windowUnit()->handlerFor(0), kHandlers.startUp);

  const UnitDescription* menu = window.find(testing::kMenu);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->menuHidden);
  EXPECT_EQ(menu->menuHandler, kNoHandler);
  const UnitDescription* item = window.find(testing::kMenuItem);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->menuLevel, 1u);
  EXPECT_EQ(item->menuHandler, kHandlers.menuItem);

  const UnitDescription* list = window.find(testing::kLeftList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->textColour, 0x00FF0000u);
  EXPECT_EQ(list->backColour, 0x00ECECECu);
  EXPECT_EQ(list->cursor, kHandCursor);
  EXPECT_EQ(list->handlerFor(-5), kHandlers.contextMenu);
  // An event without a binding gives nullopt, not a zero offset.
  EXPECT_EQ(list->handlerFor(0), std::nullopt);
  EXPECT_EQ(list->rect.left, 8);
  EXPECT_EQ(list->rect.top, 21);

  const UnitDescription* button = window.find(testing::kButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text, "\xC9\xBE\xB3\xFD");
  EXPECT_FALSE(button->textColour.has_value());
  EXPECT_FALSE(window.find(testing::kDropObject)->shown);
  EXPECT_EQ(window.find(0x12345678u), nullptr);
}

}  // namespace
}  // namespace qm::kernel
