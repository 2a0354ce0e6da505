#include "kernel/core/item_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qm::kernel {
namespace {

TEST(ItemStoreTest, KeepsTextsAndDataApartPerItem) {
  DataTexts texts;
  ItemStore store;
  store.append("a.~(1).dat");
  store.append("");
  store.append("b.txt");
  store.setData(0, "/h/History/", texts);
  store.setData(2, "/h/History/sub/", texts);
  EXPECT_EQ(store.size(), 3u);
  EXPECT_EQ(store.text(0), "a.~(1).dat");
  EXPECT_EQ(store.text(1), "");
  EXPECT_EQ(store.text(2), "b.txt");
  EXPECT_EQ(store.data(0), "/h/History/");
  EXPECT_EQ(store.data(1), "");  // never set
  EXPECT_EQ(store.data(2), "/h/History/sub/");
  store.setData(0, "/h/History/sub/", texts);
  EXPECT_EQ(store.data(0), "/h/History/sub/");
}

// Folders come back in any order (a keep list interleaves them with later
// groups); each must still read as its own text after the store has grown.
TEST(ItemStoreTest, DataSeenBeforeIsSharedAndStaysValidAsTheStoreGrows) {
  DataTexts texts;
  ItemStore store;
  constexpr int kItems = 20000;
  for (int i = 0; i < kItems; ++i) {
    store.append(std::to_string(i));
    store.setData(static_cast<std::size_t>(i), "/folder" + std::to_string(i % 7) + "/", texts);
  }
  for (int i = 0; i < kItems; ++i) {
    ASSERT_EQ(store.text(static_cast<std::size_t>(i)), std::to_string(i));
    ASSERT_EQ(store.data(static_cast<std::size_t>(i)), "/folder" + std::to_string(i % 7) + "/");
  }
  EXPECT_EQ(store.data(0).data(), store.data(7).data());
}

// Lists that name the same folder hold its text once; a store thrown away
// lets go of its texts, and each text goes with its last holder.
TEST(ItemStoreTest, ListsHoldEachDataTextOnceAndLetItGoWithTheLast) {
  DataTexts texts;
  ItemStore source;
  ItemStore keep;
  source.append("a.~(1).dat", "/h/A/", texts);
  source.append("a.~(2).dat", "/h/A/", texts);
  source.append("b", "/h/B/", texts);
  keep.append("a.~(2).dat", "/h/A/", texts);
  keep.append("c", "/h/C/", texts);
  keep.setData(0, "/h/B/", texts);
  EXPECT_EQ(texts.size(), 3u);
  EXPECT_EQ(source.data(2).data(), keep.data(0).data());
  keep.setData(0, "/h/A/", texts);
  EXPECT_EQ(source.data(0).data(), keep.data(0).data());

  source.letGoData(texts);
  EXPECT_EQ(texts.size(), 3u) << "the keep list still names /h/A/ and holds /h/B/";
  EXPECT_EQ(keep.data(0), "/h/A/");
  EXPECT_EQ(keep.data(1), "/h/C/");
  ItemStore later;
  later.append("d", "/h/B/", texts);
  EXPECT_EQ(later.data(0), "/h/B/");
  keep.letGoData(texts);
  later.letGoData(texts);
  EXPECT_EQ(texts.size(), 0u);
}

// Ends are kept modulo the span of one offset: texts that end in later
// spans, that reach a span's end exactly, that cross several spans and that
// are empty at a span's end all read back whole, appended in place or not.
TEST(ItemStoreTest, TextsReadBackWholeAcrossTheSpansOfTheirOffsets) {
  ItemStore store(4);  // spans of 16 bytes
  const std::vector<std::string> texts = {
      "abc", "defghijklmnop",      "", "q", "", std::string(40, 'r'), "s", std::string(15, 't'), "",
      "u",   std::string(16, 'v'), "w"};
  for (const std::string& text : texts) {
    if (!store.appendInPlace(text, nullptr)) store.append(text);
  }
  // 5000 more: the arena grows well past its first room.
  for (int i = 0; i < 5000; ++i) {
    const std::string text = std::to_string(i);
    if (!store.appendInPlace(text, nullptr)) store.append(text);
  }
  ASSERT_EQ(store.size(), texts.size() + 5000);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(store.text(i), texts[i]) << i;
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(store.text(texts.size() + static_cast<std::size_t>(i)), std::to_string(i));
  }
  ItemStore moved;
  moved.swap(store);
  EXPECT_EQ(moved.text(5), std::string(40, 'r'));
  EXPECT_EQ(moved.text(texts.size() + 4999), "4999");
}

// Items name their data by runs: setting one item's data splits its run or
// merges it with a neighbour's; every item must read as a plain list of
// data texts would, whatever the order of appends and changes.
TEST(ItemStoreTest, DataSetOnAnyItemReadsAsAPlainListWould) {
  DataTexts texts;
  ItemStore store;
  std::vector<std::string> expected;
  const std::vector<std::string> folders = {"", "/h/a/", "/h/b/", "/h/c/"};
  std::mt19937 random(7);
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (int step = 0; step < 3000; ++step) {
    if (expected.empty() || pick(3) != 0) {
      // Appended mostly in runs, as the files of a folder are.
      const std::string& folder =
          pick(4) == 0 || expected.empty() ? folders[pick(folders.size())] : expected.back();
      const std::string_view data = folder;
      const std::string text = std::string("f").append(std::to_string(step));
      if (folder.empty()) {
        if (!store.appendInPlace(text, nullptr)) store.append(text);
      } else if (!store.appendInPlace(text, &data)) {
        store.append(text, folder, texts);
      }
      expected.push_back(folder);
    } else {
      const std::size_t index = pick(expected.size());
      // Often a neighbour's data, so that runs join.
      const std::size_t from =
          std::min(expected.size() - 1, index + pick(3)) - (index > 0 ? pick(2) : 0);
      const std::string& folder = pick(2) == 0 ? expected[from] : folders[1 + pick(3)];
      store.setData(index, folder, texts);
      expected[index] = folder;
    }
  }
  ASSERT_EQ(store.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(store.data(i), expected[i]) << i;
}

// The writer appends in place only what needs no new room and no new run of
// data; the store then grows (with the model's lock held) and appends.
TEST(ItemStoreTest, AppendsInPlaceOnlyWithinItsRoomAndItsLastData) {
  DataTexts texts;
  ItemStore store;
  const std::string_view folder = "/h/History/";
  const std::string_view other = "/h/History/sub/";
  EXPECT_FALSE(store.appendInPlace("a", nullptr));  // no room yet
  store.append("a", folder, texts);
  EXPECT_TRUE(store.appendInPlace("b", &folder));
  EXPECT_FALSE(store.appendInPlace("c", nullptr));  // data other than the last item's
  store.append("c");
  EXPECT_FALSE(store.appendInPlace("d", &other));
  EXPECT_FALSE(store.appendInPlace(std::string(4096, 'x'), &folder));
  store.append("d", other, texts);
  int inPlace = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string text = std::string("e").append(std::to_string(i));
    if (store.appendInPlace(text, &other)) {
      ++inPlace;
    } else {
      store.append(text, other, texts);
    }
  }
  EXPECT_GT(inPlace, 4900);
  ASSERT_EQ(store.size(), 5004u);
  EXPECT_EQ(store.text(1), "b");
  EXPECT_EQ(store.data(1), folder);
  EXPECT_EQ(store.data(2), "");
  EXPECT_EQ(store.text(3), "d");
  EXPECT_EQ(store.data(3), other);
  EXPECT_EQ(store.text(5003), "e4999");
  EXPECT_EQ(store.data(5003), other);

  ItemStore emptied;
  emptied.swap(store);
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(emptied.size(), 5004u);
  EXPECT_EQ(emptied.text(5003), "e4999");
}

}  // namespace
}  // namespace qm::kernel
