#include "kernel/core/item_store.h"

#include <gtest/gtest.h>

namespace qm::kernel {
namespace {

TEST(ItemStoreTest, KeepsTextsAndDataApartPerItem) {
  ItemStore store;
  store.append("a.~(1).dat");
  store.append("");
  store.append("b.txt");
  store.setData(0, "/h/History/");
  store.setData(2, "/h/History/sub/");
  EXPECT_EQ(store.size(), 3u);
  EXPECT_EQ(store.text(0), "a.~(1).dat");
  EXPECT_EQ(store.text(1), "");
  EXPECT_EQ(store.text(2), "b.txt");
  EXPECT_EQ(store.data(0), "/h/History/");
  EXPECT_EQ(store.data(1), "");  // never set
  EXPECT_EQ(store.data(2), "/h/History/sub/");
  store.setData(0, "/h/History/sub/");
  EXPECT_EQ(store.data(0), "/h/History/sub/");
}

// Folders come back in any order (a keep list interleaves them with later
// groups); each must still read as its own text after the store has grown.
TEST(ItemStoreTest, DataSeenBeforeIsSharedAndStaysValidAsTheStoreGrows) {
  ItemStore store;
  constexpr int kItems = 20000;
  for (int i = 0; i < kItems; ++i) {
    store.append(std::to_string(i));
    store.setData(static_cast<std::size_t>(i), "/folder" + std::to_string(i % 7) + "/");
  }
  for (int i = 0; i < kItems; ++i) {
    ASSERT_EQ(store.text(static_cast<std::size_t>(i)), std::to_string(i));
    ASSERT_EQ(store.data(static_cast<std::size_t>(i)), "/folder" + std::to_string(i % 7) + "/");
  }
  EXPECT_EQ(store.data(0).data(), store.data(7).data());
}

// The writer appends in place only what needs no new room and no new data
// text; the store then grows (with the model's lock held) and appends.
TEST(ItemStoreTest, AppendsInPlaceOnlyWithinItsRoomAndItsLastData) {
  ItemStore store;
  const std::string_view folder = "/h/History/";
  const std::string_view other = "/h/History/sub/";
  EXPECT_FALSE(store.appendInPlace("a", nullptr));  // no room yet
  store.append("a", folder);
  EXPECT_TRUE(store.appendInPlace("b", &folder));
  EXPECT_TRUE(store.appendInPlace("c", nullptr));
  EXPECT_FALSE(store.appendInPlace("d", &other));
  EXPECT_FALSE(store.appendInPlace(std::string(4096, 'x'), &folder));
  store.append("d", other);
  int inPlace = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string text = std::string("e").append(std::to_string(i));
    if (store.appendInPlace(text, &other)) {
      ++inPlace;
    } else {
      store.append(text, other);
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
