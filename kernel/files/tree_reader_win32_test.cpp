// The tree reader on Windows (under Wine in CI): sub-folders opened in their
// held parent's handle, within a budget, and a folder replaced before its
// opening, in the changes Wine can make.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/files/tree_reader.h"
#include "kernel/testing/tree_walk.h"
#include "platform/folder_handle.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

namespace fs = std::filesystem;
using platform::testing::Win32TempFolder;
using testing::openRoot;
using testing::walk;

fs::path pathOf(const std::string& utf8) { return fs::path(platform::toWide(utf8)); }

void makeFile(const std::string& path) {
  fs::create_directories(pathOf(path).parent_path());
  std::ofstream(pathOf(path)) << "x";
}

std::vector<std::string> walked(TreeReader& reader) {
  std::vector<std::string> files;
  walk(reader, "", files);
  std::sort(files.begin(), files.end());
  return files;
}

TEST(TreeReaderWin32, ReadsATreeDeeperThanItsBudgetWhole) {
  Win32TempFolder work;
  const std::string history = work / "History";
  // A chain 12 deep whose every folder has a sub-folder of its own after
  // the chain's next one.
  std::vector<std::string> expected;
  std::string chain = "c";
  for (int depth = 0; depth < 12; ++depth, chain += "/c") {
    for (const std::string& file : {chain + "/f.dat", chain + "/s/g.dat"}) {
      makeFile(history + "\\" + file);
      expected.push_back(file);
    }
  }
  std::sort(expected.begin(), expected.end());
  const platform::FolderHandle root = openRoot(history);
  for (const std::size_t budget :
       {std::size_t{0}, std::size_t{2}, TreeReader::defaultHeldFolders()}) {
    for (const unsigned workers : {0u, 3u}) {
      SCOPED_TRACE("budget " + std::to_string(budget) + ", workers " + std::to_string(workers));
      TreeReader reader(root, workers, {}, budget);
      EXPECT_EQ(walked(reader), expected);
      EXPECT_EQ(reader.finish().unreadableFolders, 0u);
    }
  }
}

TEST(TreeReaderWin32, AFolderReplacedBeforeItsOpeningIsNeverReadInItsPlace) {
  struct Case {
    const char* what;
    const char* replaced;  // below History, replaced by another folder holding sub\impostor.dat
    bool held;             // the parent held open for its sub-folders
    std::vector<std::string> listed;
    uint64_t unreadable;
  };
  const std::vector<std::string> withoutSub = {"a/b/y.dat"};
  const Case cases[] = {
      {"sub, its parent held", "a\\b\\sub", true, withoutSub, 1},
      {"sub, from the root", "a\\b\\sub", false, withoutSub, 1},
      // sub is read in the held parent, the one listed, not in the other.
      {"sub's parent, held", "a\\b", true, {"a/b/sub/x.dat", "a/b/y.dat"}, 0},
      {"sub's parent, from the root", "a\\b", false, withoutSub, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Win32TempFolder work;
    const std::string history = work / "History";
    makeFile(history + "\\a\\b\\y.dat");
    makeFile(history + "\\a\\b\\sub\\x.dat");
    const platform::FolderHandle root = openRoot(history);
    const auto hook = [&](std::string_view folder) {
      if (folder != "a/b/sub") return;
      const std::string replaced = history + "\\" + c.replaced;
      fs::rename(pathOf(replaced), pathOf(replaced + "_old"));
      makeFile(history + "\\a\\b\\sub\\impostor.dat");
    };
    TreeReader reader(root, 0, hook, c.held ? TreeReader::defaultHeldFolders() : 0);
    EXPECT_EQ(walked(reader), c.listed);
    EXPECT_EQ(reader.finish().unreadableFolders, c.unreadable);
  }
}

}  // namespace
}  // namespace qm::kernel
