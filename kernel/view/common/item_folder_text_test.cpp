#include "kernel/view/common/item_folder_text.h"

#include <gtest/gtest.h>

#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

TEST(FolderRelativeTo, ReadsUnderTheDroppedFolderOrInFull) {
  struct Case {
    std::string_view folder, dropped, shown;
  };
  const Case cases[] = {
      {"/h/History/", "/h/History", "."},       {"/h/History/", "/h/History/", "."},
      {"/h/History/a/b/", "/h/History", "a/b"}, {"/h/HistoryOld/a/", "/h/History", "/h/HistoryOld/a"},
      {"/h/a/", "", "/h/a"},                    {"/a/", "/", "a"},
      // Windows paths in the program's form, with "/" after the drive.
      {"C:/u/History/a/", "C:/u/History", "a"}, {"C:/a/", "C:/", "a"},
      {"C:/", "C:/", "."},                      {"D:/u/History/", "C:/u/History", "D:/u/History"},
  };
  for (const Case& c : cases) EXPECT_EQ(folderRelativeTo(c.folder, c.dropped), c.shown) << c.folder;
}

// The tool tip in display form (UTF-8), from the item's data (GB18030) and
// the folder last dropped.
TEST(ItemFolderText, IsTheItemsFolderUnderTheDroppedFolderOrNothing) {
  UnitModel units(testing::testWindow());
  const uint32_t list = testing::kLeftList;
  const std::string history = "/u/\xCE\xC4\xBC\xFE/History";  // /u/文件/History
  units.addItem(list, "p.~(1).d");
  units.setItemData(list, 0, history + "/b/\xCE\xC4\xBC\xFE/");
  units.addItem(list, "total:1M");  // a read-out line: no folder
  units.addItem(list, "q");
  units.setItemData(list, 2, history + "/");

  EXPECT_EQ(itemFolderText(units, list, 0), "/u/文件/History/b/文件") << "nothing dropped yet";
  units.setDroppedFolder(history);
  EXPECT_EQ(itemFolderText(units, list, 0), "b/文件");
  EXPECT_EQ(itemFolderText(units, list, 1), "");
  EXPECT_EQ(itemFolderText(units, list, 2), ".");
  EXPECT_EQ(itemFolderText(units, list, 3), "") << "a row outside the list";
  EXPECT_EQ(itemFolderText(units, testing::kRightList, 0), "");
}

}  // namespace
}  // namespace qm::kernel
