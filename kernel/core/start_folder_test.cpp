/*
 * Checks how startFolderOf turns an argument list into one folder path: a relative name is joined
 * to the working folder, separators at its end go, and an empty argument counts as none.
 */
#include "kernel/core/start_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm::kernel {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(StartFolderOf, IsTheFirstArgumentInFullWithoutItsLastSeparator) {
  // The part outside ASCII has to come back unchanged through the UTF-8 argument.
  const fs::path history = fs::current_path() / u8"文件" / "History";
  const fs::path root = fs::current_path().root_path();
  EXPECT_EQ(startFolderOf({}), std::nullopt);
  EXPECT_EQ(startFolderOf({""}), std::nullopt);
  EXPECT_EQ(startFolderOf({"History", "more"}), utf8(fs::current_path() / "History"));
  EXPECT_EQ(startFolderOf({"History/"}), utf8(fs::current_path() / "History"));
  EXPECT_EQ(startFolderOf({utf8(history) + "//"}), utf8(history));
  EXPECT_EQ(startFolderOf({utf8(root)}), utf8(root)) << "the root keeps its separator";
}

}  // namespace
}  // namespace qm::kernel
