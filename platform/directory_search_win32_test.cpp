// The directory search on Windows folders (under Wine in CI): wide names,
// backslash paths, the folder order and the wildcard, without links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

using testing::Win32TempFolder;
namespace fs = std::filesystem;

// Drains the search to its end, so the result keeps the order in which next() yields the names.
std::vector<std::string> search(const std::string& patternPath, EntryKind kind) {
  auto directorySearch = DirectorySearch::start(patternPath, kind);
  std::vector<std::string> names;
  while (auto name = directorySearch.next()) names.push_back(*name);
  return names;
}

const std::string kHistoryUtf8 = "\xE5\x8E\x86\xE5\x8F\xB2";  // 历史
// The GB18030 bytes of the same two characters, for patterns and expected results; kHistoryUtf8 is
// for creating entries.
const std::string kHistoryGb = "\xC0\xFA\xCA\xB7";

class DirectorySearchWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> files = {"plan.~(3).dat", "plan.~(12).dat",
                                            "Plan.~(1).dat", "b.txt",
                                            "README",        kHistoryUtf8 + ".txt"};
    for (const std::string& name : files) {
      // The path goes through toWide because a path built from narrow text would be read in the
      // system's own code page, not as UTF-8. The temporary stream closes the file at the end of
      // the statement.
      std::ofstream(fs::path(toWide(root / name)), std::ios::binary) << "x";
    }
    for (const std::string& name : std::vector<std::string>{"sub", kHistoryUtf8}) {
      fs::create_directory(fs::path(toWide(root / name)));
    }
  }

  Win32TempFolder root;
};

TEST_F(DirectorySearchWin32Test, FilesInFolderOrderAndSubFoldersAfterTheDots) {
  // Letters fold to capitals: "b" before "P", "Plan" and "plan" side by side.
  EXPECT_EQ(search(root / "*.*", EntryKind::Files),
            (std::vector<std::string>{"b.txt", "Plan.~(1).dat", "plan.~(12).dat", "plan.~(3).dat",
                                      "README", kHistoryGb + ".txt"}));
  // "sub" folds to a first byte of 0x53, below the 0xE5 that starts the Chinese name in UTF-8.
  EXPECT_EQ(search(root / "*.*", EntryKind::Directories),
            (std::vector<std::string>{".", "..", "sub", kHistoryGb}));
}

TEST_F(DirectorySearchWin32Test, TheWildcardAndEitherSeparator) {
  // "?" stands for one character, so "plan.~(12).dat" drops out, while "Plan.~(1).dat" matches
  // despite its capital.
  EXPECT_EQ(search(root / "plan.~(?).dat", EntryKind::Files),
            (std::vector<std::string>{"Plan.~(1).dat", "plan.~(3).dat"}));
  // Joins with "/" explicitly, and asks for capitals where the files have a small "txt".
  EXPECT_EQ(search(root.path() + "/*.TXT", EntryKind::Files),
            (std::vector<std::string>{"b.txt", kHistoryGb + ".txt"}));
  EXPECT_EQ(search(root / (kHistoryGb + "*"), EntryKind::Directories),
            (std::vector<std::string>{kHistoryGb}))
      << "the pattern is in the program's code page";
}

TEST_F(DirectorySearchWin32Test, AFolderThatIsNotThereYieldsNothing) {
  EXPECT_TRUE(search(root / "none\\*.*", EntryKind::Files).empty());
  // Here the parent of the pattern exists but is a file.
  EXPECT_TRUE(search(root / "b.txt\\*.*", EntryKind::Files).empty());
}

}  // namespace
}  // namespace qm::platform
