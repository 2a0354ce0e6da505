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

}  // namespace
}  // namespace qm::kernel
