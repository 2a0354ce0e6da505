/*
 * Checks the window model first on one thread and then under several. The early tests build a
 * model from a window definition and follow single calls: lookups, property writes, revisions and
 * list versions. The later ones share a list between threads. Some fix the order with promises, so
 * that a change surely arrives while the list has a writer; the others let the threads race and
 * check what has to hold in any order. Final counts are read after the writing threads are joined.
 */
#include "kernel/core/unit_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

TEST(UnitModelTest, StartsFromTheDefinition) {
  UnitModel model(testing::testWindow());
  EXPECT_EQ(model.caption(testing::kWindowUnit), "Test window");
  EXPECT_TRUE(model.enabled(testing::kButton));
  EXPECT_TRUE(model.enabled(testing::kMenuItem));
  EXPECT_TRUE(model.visible(testing::kLeftList));
  EXPECT_FALSE(model.visible(testing::kDropObject));
  // No current item, set when the model is made; a property nobody stored would read as 0.
  EXPECT_EQ(model.integerProperty(testing::kLeftList, QM_PROP_LIST_CURRENT), -1);
  EXPECT_EQ(model.itemCount(testing::kLeftList), 0u);
}

// Units are found by identifier in a table of their own: identifiers that
// share their low or high bits, one given twice (its later record counts),
// and identifiers the window does not have.
TEST(UnitModelTest, FindsEveryUnitByItsIdentifierAndNoOther) {
  WindowDescription window;
  for (uint32_t i = 0; i < 40; ++i) {
    UnitDescription unit;
    // Even numbers share their high bits and odd ones their low bits: 2 gives 0x16010002, 3 gives
    // 0x03000000.
    unit.id = i % 2 == 0 ? 0x16010000u + i : i << 24;
    unit.type = (1u << 16) | kKindButton;
    unit.text = "unit " + std::to_string(i);
    window.units.push_back(unit);
  }
  // The repeat differs only in being hidden, so the 41 records make 40 units and unit 3 has to
  // turn up not visible.
  UnitDescription again = window.units[3];
  again.shown = false;
  window.units.push_back(again);
  UnitModel model(window);
  for (uint32_t i = 0; i < 40; ++i) {
    const uint32_t id = window.units[i].id;
    // Stores 1 for 0, 3, 6 and so on, and 0 for the others, so neighbouring units differ and a
    // mixed-up lookup shows.
    model.setIntegerProperty(id, QM_PROP_DISABLED, static_cast<int32_t>(i % 3 == 0));
    EXPECT_EQ(model.enabled(id), i % 3 != 0) << i;
    EXPECT_EQ(model.visible(id), i != 3) << i;
  }
  // Near misses: 0 is also what an empty slot holds as its identifier, 0x16010001 lies between two
  // even units, 0x16010028 is one past the last number, 0xFF000000 has the low bits of the odd
  // ones, and 0xFFFFFFFF equals the model's mark for "no unit".
  for (uint32_t missing : {0u, 0x16010001u, 0x16010028u, 0xFF000000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(model.visible(missing)) << missing;
    EXPECT_EQ(model.integerProperty(missing, QM_PROP_DISABLED), 0) << missing;
  }
}

TEST(UnitModelTest, DisabledStateComesFromEachKindsProperty) {
  UnitModel model(testing::testWindow());
  model.setIntegerProperty(testing::kButton, QM_PROP_DISABLED, 1);
  model.setIntegerProperty(testing::kMenuItem, QM_PROP_DISABLED, 1);  // not a menu's property
  EXPECT_FALSE(model.enabled(testing::kButton));
  EXPECT_TRUE(model.enabled(testing::kMenuItem));
  model.setIntegerProperty(testing::kMenuItem, QM_PROP_MENU_DISABLED, 1);
  EXPECT_FALSE(model.enabled(testing::kMenuItem));
}

TEST(UnitModelTest, ATextPropertyWrittenAgainUnchangedTouchesNothing) {
  UnitModel model(testing::testWindow());
  EXPECT_TRUE(model.setTextProperty(testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT, "/a/"));
  // Taken after the first write, which does raise the revision, so that the repeat alone is
  // measured.
  const uint64_t revision = model.stateRevision();
  EXPECT_FALSE(model.setTextProperty(testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT, "/a/"));
  EXPECT_EQ(model.stateRevision(), revision);
  EXPECT_TRUE(model.setTextProperty(testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT, "/a/b/"));
  EXPECT_GT(model.stateRevision(), revision);
  EXPECT_EQ(model.textProperty(testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT), "/a/b/");
}

TEST(UnitModelTest, VersionTellsAppendsFromRemovals) {
  UnitModel model(testing::testWindow());
  ListVersion empty = model.listVersion(testing::kBottomList);
  model.addItem(testing::kBottomList, "a");
  ListVersion appended = model.listVersion(testing::kBottomList);
  EXPECT_EQ(appended.generation, empty.generation);
  EXPECT_EQ(appended.size, 1u);
  model.clearList(testing::kBottomList);
  model.addItem(testing::kBottomList, "b");
  // The size is 1 again, as before the clear, so a view that compared sizes would miss the change;
  // the generation is what tells.
  ListVersion refilled = model.listVersion(testing::kBottomList);
  EXPECT_NE(refilled.generation, appended.generation);
  EXPECT_EQ(refilled.size, 1u);
  EXPECT_EQ(model.integerProperty(testing::kBottomList, QM_PROP_LIST_CURRENT), -1);
}

TEST(UnitModelTest, ListsTakeCallsFromSeveralThreadsAtOnce) {
  UnitModel model(testing::testWindow());
  constexpr int kPerThread = 20000;
  std::vector<std::thread> writers;
  // The left list is named twice, so two threads append to it while the right list has one.
  for (uint32_t list : {testing::kLeftList, testing::kRightList, testing::kLeftList})
    writers.emplace_back([&model, list] {
      for (int i = 0; i < kPerThread; ++i) {
        // No thread calls beginWriting(), so the lists never get a writer and these calls all go
        // through the mutex.
        model.addItem(list, std::to_string(i));
        // On the left list this may hit the other thread's item. The index still exists, because
        // nothing here removes items.
        model.setItemData(list, model.itemCount(list) - 1, "/folder");
      }
    });
  std::thread reader([&model] {
    for (int i = 0; i < kPerThread; ++i) {
      std::size_t count = model.itemCount(testing::kLeftList);
      if (count > 0) {
        // Count and read are two separate calls; the item is sure to be there only because no
        // thread clears the list.
        EXPECT_TRUE(model.itemText(testing::kLeftList, count - 1).has_value());
      }
      model.setTextProperty(testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT, std::to_string(i));
    }
  });
  for (std::thread& writer : writers) writer.join();
  reader.join();
  EXPECT_EQ(model.itemCount(testing::kLeftList), 2u * kPerThread);
  EXPECT_EQ(model.itemCount(testing::kRightList), 1u * kPerThread);
  // Certain on the right list alone, where one thread both appends and sets the data of the last
  // item.
  EXPECT_EQ(model.itemData(testing::kRightList, kPerThread - 1), "/folder");
  EXPECT_FALSE(model.itemText(testing::kRightList, kPerThread).has_value());
}

// A thread that writes a list appends to it and reads it without the lock;
// what another thread changes meanwhile is made, in order, at the writer's
// next call on the list, and everyone else reads what the writer has
// published.
TEST(UnitModelTest, OthersChangesToAWrittenListWaitForItsWriter) {
  UnitModel model(testing::testWindow());
  std::promise<void> claimed, changed;
  std::future<void> whenChanged = changed.get_future();
  std::thread writer([&] {
    model.beginWriting();
    model.addItem(testing::kLeftList, "a", "/f/");
    model.addItem(testing::kLeftList, "b", "/f/");
    // Set after the appends, so the main thread goes on only once this thread is the list's
    // writer.
    claimed.set_value();
    whenChanged.wait();
    // This call makes the three waiting changes: "a" and "b" are cleared, "x" is appended, and its
    // data becomes "/g/". Made in any other order they would leave a different list.
    EXPECT_EQ(model.itemCount(testing::kLeftList), 1u);
    EXPECT_EQ(model.itemText(testing::kLeftList, 0), "x");
    EXPECT_EQ(model.itemData(testing::kLeftList, 0), "/g/");
    model.addItem(testing::kLeftList, "c");
    model.endWriting();
  });
  claimed.get_future().wait();
  const ListVersion before = model.listVersion(testing::kLeftList);
  model.clearList(testing::kLeftList);
  model.addItem(testing::kLeftList, "x");
  // Index 0 means the "x" queued just before, not the "a" that the list still shows.
  model.setItemData(testing::kLeftList, 0, "/g/");
  // Until the writer makes them, the list reads as the writer left it.
  EXPECT_EQ(model.listVersion(testing::kLeftList), before);
  // The writer is waiting at its future and makes no call on the list, so "b" is still there to
  // read.
  EXPECT_EQ(model.itemText(testing::kLeftList, 1), "b");
  changed.set_value();
  writer.join();
  // The clear was counted when the writer made it, not when it was asked for.
  EXPECT_NE(model.listVersion(testing::kLeftList).generation, before.generation);
  EXPECT_EQ(model.itemCount(testing::kLeftList), 2u);
  EXPECT_EQ(model.itemText(testing::kLeftList, 0), "x");
  EXPECT_EQ(model.itemText(testing::kLeftList, 1), "c");
  EXPECT_EQ(model.itemData(testing::kLeftList, 1), "");
  EXPECT_EQ(model.integerProperty(testing::kLeftList, QM_PROP_LIST_CURRENT), -1);
}

// A writer that stops writing makes what is left waiting, and the list is
// free again: the next writer takes it.
TEST(UnitModelTest, AWriterThatStopsMakesTheWaitingChangesAndFreesItsLists) {
  UnitModel model(testing::testWindow());
  std::promise<void> claimed, cleared;
  std::future<void> whenCleared = cleared.get_future();
  std::thread first([&] {
    model.beginWriting();
    model.beginWriting();
    model.addItem(testing::kLeftList, "a");
    model.endWriting();  // still writing: the pairs nest
    claimed.set_value();
    whenCleared.wait();
    // The outer end makes the clear although the writer never called on the list again.
    model.endWriting();
  });
  claimed.get_future().wait();
  // Queued, because the inner endWriting() did not free the list; the count below is still 1.
  model.clearList(testing::kLeftList);
  EXPECT_EQ(model.itemCount(testing::kLeftList), 1u);
  cleared.set_value();
  first.join();
  EXPECT_EQ(model.itemCount(testing::kLeftList), 0u);
  // A new thread, so the list has to be free for it to take. Had the first thread kept it, "b"
  // would wait for a writer that has ended and never show.
  std::thread second([&] {
    model.beginWriting();
    model.addItem(testing::kLeftList, "b");
    model.endWriting();
  });
  second.join();
  EXPECT_EQ(model.itemText(testing::kLeftList, 0), "b");
}

// The writer grows the list's arrays without the lock and swaps them in with
// it, many times over, while another thread reads every item as it is
// published and reads the older ones again: each reads as it was appended.
TEST(UnitModelTest, ItemsReadTheSameFromAnotherThreadWhileTheWriterGrowsTheList) {
  constexpr std::size_t kItems = 40000;
  UnitModel model(testing::testWindow());
  const auto textOf = [](std::size_t i) { return "item" + std::to_string(i); };
  // Three items in a row have the same data: 0 to 2 give "/folder0/", 3 gives "/folder1/".
  const auto dataOf = [](std::size_t i) { return "/folder" + std::to_string(i / 3) + "/"; };
  std::atomic<bool> done{false};
  std::thread reader([&] {
    std::size_t next = 0;
    auto check = [&](std::size_t index) {
      // The callback runs under the model's lock on this thread, so it compares the views and
      // makes no call into the model.
      EXPECT_TRUE(model.readItem(testing::kLeftList, index,
                                 [&](std::string_view text, std::string_view data) {
                                   EXPECT_EQ(text, textOf(index));
                                   EXPECT_EQ(data, dataOf(index));
                                 }));
    };
    while (next < kItems) {
      // Read before the count. If writing was done by then, the count is final and a shortfall is
      // real; the other way round, an old count could meet a fresh `done` and fail for nothing.
      const bool finished = done.load();
      const std::size_t count = model.itemCount(testing::kLeftList);
      for (; next < count; ++next) check(next);
      if (next > 0) {
        check(0);
        check(next / 2);
      }
      if (finished && next < kItems) {
        ADD_FAILURE() << "only " << next << " items published";
        // Without it the loop would wait forever for items that never come.
        break;
      }
    }
  });
  model.beginWriting();
  for (std::size_t i = 0; i < kItems; ++i) model.addItem(testing::kLeftList, textOf(i), dataOf(i));
  model.endWriting();
  done = true;
  reader.join();
}

// Two writers of one list, a reader and a clearing thread at once: every
// item read is one that was appended, and without clearing none is lost.
TEST(UnitModelTest, WritersReadersAndClearsOfOneListAtOnce) {
  constexpr int kPerWriter = 20000;
  for (bool clearing : {false, true}) {
    UnitModel model(testing::testWindow());
    std::atomic<bool> done{false};
    auto write = [&model](const std::string& mark) {
      // Both threads ask to write, but the list goes to whichever appends first while it is free.
      // The other one's appends are queued until the list is free again.
      model.beginWriting();
      for (int i = 0; i < kPerWriter; ++i) {
        model.addItem(testing::kLeftList, mark + std::to_string(i),
                      "/folder" + std::to_string(i / 50) + "/");
        const std::size_t count = model.itemCount(testing::kLeftList);
        // Zero is possible right after an append: it may still be queued with the other writer, or
        // a clear may have come between.
        if (count > 0) {
          const std::optional<std::string> last = model.itemText(testing::kLeftList, count - 1);
          // The list may have been cleared between the count and the read, so a missing item is no
          // failure.
          if (last) {
            EXPECT_TRUE(last->starts_with("w") || last->starts_with("v")) << *last;
          }
        }
      }
      model.endWriting();
    };
    std::thread reader([&] {
      while (!done.load()) {
        const std::size_t count = model.itemCount(testing::kLeftList);
        if (count == 0) continue;
        // The result is ignored for the same reason: after a clear the index may be outside the
        // list, and the callback is then not called.
        model.readItem(testing::kLeftList, count - 1,
                       [](std::string_view text, std::string_view data) {
                         EXPECT_TRUE(text.starts_with("w") || text.starts_with("v")) << text;
                         EXPECT_TRUE(data.starts_with("/folder")) << data;
                       });
      }
    });
    std::thread clearer([&] {
      // Ends at once in the round without clearing.
      while (clearing && !done.load()) {
        model.clearList(testing::kLeftList);
        std::this_thread::yield();
      }
    });
    std::thread first(write, "w");
    std::thread second(write, "v");
    first.join();
    second.join();
    // Set once both writers are joined, so reading and clearing can go on for as long as they
    // write.
    done = true;
    reader.join();
    clearer.join();
    if (!clearing) {
      // 40,000 items: those one writer queued are made before the other frees the list, so none is
      // lost at the handover. With clears the count depends on timing and is not checked.
      EXPECT_EQ(model.itemCount(testing::kLeftList), 2u * kPerWriter);
    }
  }
}

}  // namespace
}  // namespace qm::kernel
