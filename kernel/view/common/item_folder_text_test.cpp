/*
 * Checks the folder and tool tip texts of list items. The folder cases are plain strings in a
 * table, while the tool tip test writes real files of known size into a temporary folder, fills a
 * list with their names and folders, and compares each row's tip.
 */
#include "kernel/view/common/item_folder_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "kernel/testing/test_window.h"
#include "platform/testing/temp_folder.h"

namespace qm::kernel {
namespace {

TEST(FolderInFull, IsTheFolderWithoutItsLastSeparator) {
  struct Case {
    std::string_view folder, shown;
  };
  // The root, the drive root and the empty text must come back unchanged; the others lose exactly
  // one separator.
  const Case cases[] = {
      {"/h/History/", "/h/History"},
      {"/h/History/a/b/", "/h/History/a/b"},
      {"/", "/"},
      {"C:/u/History/", "C:/u/History"},
      {"C:/", "C:/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(folderInFull(c.folder), c.shown) << c.folder;
}

// The tool tip in display form (UTF-8), from the item's data (GB18030): the
// folder in full, and the size of a file that is there.
TEST(ItemToolTip, IsWhereTheFileIsAndItsSizeOrNothing) {
  const platform::testing::TempFolder temp;
  // ASCII, in the program's form ("/" on both systems).
  const std::string history = std::filesystem::path(temp.path()).generic_string() + "/History";
  const std::string historyUtf8 = history;
  std::filesystem::create_directories(historyUtf8 + "/b");
  // The sizes sit at the edges of the rounding: 1 and 1025 bytes must round up to 1 and 2 KB, and
  // 0 must stay 0. Each stream is a temporary, so its file is closed before a size is read.
  for (const auto& [name, bytes] : {std::pair{"/b/kb1", 1}, {"/b/kb2", 1025}, {"/empty", 0}})
    std::ofstream(historyUtf8 + name) << std::string(static_cast<std::size_t>(bytes), 'x');
  UnitModel units(testing::testWindow());
  const uint32_t list = testing::kLeftList;
  const struct {
    std::string name, folder;
    std::string tip;
  } items[] = {
      {"kb1", history + "/b/", historyUtf8 + "/b\n1 KB"},
      {"kb2", history + "/b/", historyUtf8 + "/b\n2 KB"},
      {"empty", history + "/", historyUtf8 + "\n0 KB"},
      {"gone", history + "/", historyUtf8},
      {"total:1M", "", ""},  // a read-out line: no folder
  };
  for (std::size_t row = 0; row < std::size(items); ++row) {
    units.addItem(list, items[row].name);
    // The list starts empty and grows by one item per pass, so row is the index of the item just
    // added.
    if (!items[row].folder.empty()) units.setItemData(list, row, items[row].folder);
  }
  for (std::size_t row = 0; row < std::size(items); ++row)
    EXPECT_EQ(itemToolTip(units, list, row), items[row].tip) << items[row].name;
  EXPECT_EQ(itemToolTip(units, list, std::size(items)), "") << "a row outside the list";
  // Nothing was added to this list, so even row 0 lies outside it.
  EXPECT_EQ(itemToolTip(units, testing::kRightList, 0), "");
}

}  // namespace
}  // namespace qm::kernel
