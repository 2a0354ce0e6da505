// The tree reader on its own: folders held open for their sub-folders within
// a budget, and the checks every folder passes whether it is opened in its
// held parent or reached step by step from the root. Swaps happen in the
// reader's hook, right before the folder they attack is opened.
#include "kernel/files/tree_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/testing/tree_walk.h"
#include "platform/folder_handle.h"
#include "platform/testing/temp_folder.h"

namespace qm::kernel {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;
using testing::openRoot;
using testing::walk;

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Every file below `root`, as the system has them now.
std::vector<std::string> filesBelow(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
  }
  return sorted(files);
}

// The descriptors this process holds open (the count's own among them).
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A chain of folders 24 deep, each with a file and, after the chain's next
// folder, a sub-folder of its own: each folder of the chain is wanted again
// once all below it is read, so more are wanted at once than a small budget
// holds. Beside it one folder of 40 sub-folders.
void makeDeepAndWideTree(const TempFolder& tree) {
  std::string chain = "c";
  for (int depth = 0; depth < 24; ++depth, chain += "/c") {
    tree.folder(chain + "/s");
    tree.file(chain + "/f.dat");
    tree.file(chain + "/s/g.dat");
  }
  for (int sub = 0; sub < 40; ++sub) {
    tree.folder("w/" + std::to_string(sub));
    tree.file("w/" + std::to_string(sub) + "/h.dat");
  }
  tree.file("top.dat");
}

TEST(TreeReader, ReadsATreeDeeperAndWiderThanItsBudgetWholeWithinTheBudget) {
  TempFolder tree("History");
  makeDeepAndWideTree(tree);
  const std::vector<std::string> expected = filesBelow(tree.path());
  const platform::FolderHandle root = openRoot(tree.path());
  for (const std::size_t budget :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, TreeReader::defaultHeldFolders()}) {
    for (const unsigned workers : {0u, 4u}) {
      SCOPED_TRACE("budget " + std::to_string(budget) + ", workers " + std::to_string(workers));
      const std::size_t before = openDescriptors();
      std::mutex countMutex;
      std::size_t most = before;
      const auto count = [&](std::string_view) {
        const std::lock_guard<std::mutex> lock(countMutex);
        most = std::max(most, openDescriptors());
      };
      {
        TreeReader reader(root, workers, count, budget);
        std::vector<std::string> files;
        walk(reader, "", files);
        EXPECT_EQ(sorted(files), expected);
        EXPECT_EQ(reader.finish().unreadableFolders, 0u);
        // A worker may still be closing the last folder it read.
        if (workers == 0) {
          EXPECT_EQ(openDescriptors(), before) << "nothing held once the tree is read";
        }
      }
      EXPECT_EQ(openDescriptors(), before);
      // Alone, the reader holds its budget and the parent it is letting go.
      if (workers == 0) {
        EXPECT_LE(most, before + budget + 1);
      }
    }
  }
}

// What the swap in the hook does, given the tree and the folder outside it.
struct Swap {
  const char* what;
  std::function<void(const TempFolder& tree, const std::string& outside)> change;
  // Listed when the parent is held open, and when it is not.
  std::vector<std::string> listedHeld, listedFromRoot;
  uint64_t unreadableHeld, unreadableFromRoot;
};

TEST(TreeReader, AFolderSwappedBeforeItsOpeningIsNeverReadInItsPlace) {
  const std::vector<std::string> withoutSub = {"a/b/y.dat"};
  const std::vector<std::string> whole = {"a/b/sub/x.dat", "a/b/y.dat"};
  const Swap swaps[] = {
      {"sub replaced by another folder",
       [](const TempFolder& tree, const std::string&) {
         fs::rename(tree / "a/b/sub", tree / "a/b/sub_old");
         tree.folder("a/b/sub");
         tree.file("a/b/sub/impostor.dat");
       },
       withoutSub, withoutSub, 1, 1},
      {"sub replaced by a link to a folder outside",
       [](const TempFolder& tree, const std::string& outside) {
         fs::rename(tree / "a/b/sub", tree / "a/b/sub_old");
         fs::create_directory_symlink(outside, tree / "a/b/sub");
       },
       withoutSub, withoutSub, 1, 1},
      {"sub replaced by a file",
       [](const TempFolder& tree, const std::string&) {
         fs::rename(tree / "a/b/sub", tree / "a/b/sub_old");
         tree.file("a/b/sub");
       },
       withoutSub, withoutSub, 1, 1},
      // The held parent is the one listed: sub is read there, not in the
      // folder now at its path. From the root, the way there is refused.
      {"sub's parent replaced by another folder",
       [](const TempFolder& tree, const std::string&) {
         fs::rename(tree / "a/b", tree / "a/b_old");
         tree.folder("a/b/sub");
         tree.file("a/b/sub/impostor.dat");
       },
       whole, withoutSub, 0, 1},
      {"sub's parent replaced by a link to a folder outside",
       [](const TempFolder& tree, const std::string& outside) {
         fs::rename(tree / "a/b", tree / "a/b_old");
         fs::create_directory_symlink(outside, tree / "a/b");
       },
       whole, withoutSub, 0, 1},
  };
  for (const Swap& swap : swaps) {
    for (const bool held : {true, false}) {
      for (const unsigned workers : {0u, 2u}) {
        SCOPED_TRACE(std::string(swap.what) + (held ? ", parent held" : ", from the root") +
                     ", workers " + std::to_string(workers));
        TempFolder work;
        const TempFolder tree("History");
        tree.folder("a/b/sub");
        tree.file("a/b/y.dat");
        tree.file("a/b/sub/x.dat");
        work.folder("Outside/sub");
        work.file("Outside/secret.dat");
        work.file("Outside/sub/secret.dat");
        const platform::FolderHandle root = openRoot(tree.path());
        const auto hook = [&](std::string_view folder) {
          if (folder == "a/b/sub") swap.change(tree, work / "Outside");
        };
        TreeReader reader(root, workers, hook, held ? TreeReader::defaultHeldFolders() : 0);
        std::vector<std::string> files;
        walk(reader, "", files);
        EXPECT_EQ(sorted(files), held ? swap.listedHeld : swap.listedFromRoot);
        EXPECT_EQ(reader.finish().unreadableFolders,
                  held ? swap.unreadableHeld : swap.unreadableFromRoot);
      }
    }
  }
}

}  // namespace
}  // namespace qm::kernel
