/*
 * Checks the unit model through its public calls, each test on a fresh model built from the shared
 * test window. The first three tests cover the starting state, the disabled property of each kind
 * of unit, and how a list's version separates appends from removals. The last one runs writers and
 * a reader at once and then counts what arrived.
 */
#include "kernel/unit_model.h"

#include <gtest/gtest.h>

#include <thread>

#include "kernel/test_window.h"

namespace qm::kernel {
namespace {

TEST(UnitModelTest, StartsFromTheDefinition) {
  UnitModel model(testing::testWindow());
  EXPECT_EQ(model.caption(QM_UNIT_WINDOW), "Quillmark");
  EXPECT_TRUE(model.enabled(QM_UNIT_BUTTON_DELETE));
  EXPECT_TRUE(model.enabled(QM_UNIT_MENU_CLEAR));
  EXPECT_TRUE(model.visible(QM_UNIT_LIST_SOURCE));
  EXPECT_FALSE(model.visible(QM_UNIT_DROP_OBJECT));
  EXPECT_EQ(model.integerProperty(QM_UNIT_LIST_SOURCE, QM_PROP_LIST_CURRENT), -1);
  EXPECT_EQ(model.itemCount(QM_UNIT_LIST_SOURCE), 0u);
}

TEST(UnitModelTest, DisabledStateComesFromEachKindsProperty) {
  UnitModel model(testing::testWindow());
  model.setIntegerProperty(QM_UNIT_BUTTON_DELETE, QM_PROP_DISABLED, 1);
  model.setIntegerProperty(QM_UNIT_MENU_CLEAR, QM_PROP_DISABLED, 1);  // not a menu's property
  EXPECT_FALSE(model.enabled(QM_UNIT_BUTTON_DELETE));
  EXPECT_TRUE(model.enabled(QM_UNIT_MENU_CLEAR));
  model.setIntegerProperty(QM_UNIT_MENU_CLEAR, QM_PROP_MENU_DISABLED, 1);
  EXPECT_FALSE(model.enabled(QM_UNIT_MENU_CLEAR));
}

TEST(UnitModelTest, VersionTellsAppendsFromRemovals) {
  UnitModel model(testing::testWindow());
  ListVersion empty = model.listVersion(QM_UNIT_LIST_KEEP);
  model.addItem(QM_UNIT_LIST_KEEP, "a");
  ListVersion appended = model.listVersion(QM_UNIT_LIST_KEEP);
  EXPECT_EQ(appended.generation, empty.generation);
  EXPECT_EQ(appended.size, 1u);
  model.clearList(QM_UNIT_LIST_KEEP);
  model.addItem(QM_UNIT_LIST_KEEP, "b");
  ListVersion refilled = model.listVersion(QM_UNIT_LIST_KEEP);
  // Both versions have size 1, so only the generation tells that "a" was replaced by "b".
  EXPECT_NE(refilled.generation, appended.generation);
  EXPECT_EQ(refilled.size, 1u);
  EXPECT_EQ(model.integerProperty(QM_UNIT_LIST_KEEP, QM_PROP_LIST_CURRENT), -1);
}

TEST(UnitModelTest, ListsTakeCallsFromSeveralThreadsAtOnce) {
  UnitModel model(testing::testWindow());
  constexpr int kPerThread = 20000;
  std::vector<std::thread> writers;
  // The source list appears twice so that two writers compete for one list, while the delete list
  // has a single writer.
  for (uint32_t list : {QM_UNIT_LIST_SOURCE, QM_UNIT_LIST_DELETE, QM_UNIT_LIST_SOURCE})
    writers.emplace_back([&model, list] {
      for (int i = 0; i < kPerThread; ++i) {
        model.addItem(list, std::to_string(i));
        // Between the count and this write the other writer may append to the source list, so the
        // data can land on its item. The test therefore checks data only on the delete list, where
        // the last index is this thread's own item.
        model.setItemData(list, model.itemCount(list) - 1, "/folder");
      }
    });
  std::thread reader([&model] {
    for (int i = 0; i < kPerThread; ++i) {
      std::size_t count = model.itemCount(QM_UNIT_LIST_SOURCE);
      if (count > 0) {
        // Nothing clears the list here, so an index below a count once seen stays valid.
        EXPECT_TRUE(model.itemText(QM_UNIT_LIST_SOURCE, count - 1).has_value());
      }
      model.setTextProperty(QM_UNIT_WINDOW, QM_PROP_WINDOW_FOLDER_TEXT, std::to_string(i));
    }
  });
  for (std::thread& writer : writers) writer.join();
  reader.join();
  // Two writers of 20000 items each must leave exactly 40000; a smaller count would mean lost
  // appends.
  EXPECT_EQ(model.itemCount(QM_UNIT_LIST_SOURCE), 2u * kPerThread);
  EXPECT_EQ(model.itemCount(QM_UNIT_LIST_DELETE), 1u * kPerThread);
  EXPECT_EQ(model.itemData(QM_UNIT_LIST_DELETE, kPerThread - 1), "/folder");
  EXPECT_FALSE(model.itemText(QM_UNIT_LIST_DELETE, kPerThread).has_value());
}

}  // namespace
}  // namespace qm::kernel
