/*
 * Runs the file operations on real entries in a temporary folder: a table pairs kinds of entry
 * with their expected existence and size, then entries are deleted and what remains is looked up
 * independently.
 */
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/testing/sized_file.h"
#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

using testing::makeSizedFile;
using testing::TempFolder;

// Unlike fileExists(), this also sees folders, so it can show that a refused folder is still
// there.
bool present(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

TEST(FileOps, ExistsAndSizeJudgeByLstat) {
  TempFolder root;
  root.file("empty");
  root.file("big", 5000);
  root.folder("sub");
  root.link("big", "link");
  root.link("nowhere", "dangling");
  root.link("sub", "link-to-folder");
  ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool exists;
    std::int64_t size;
  };
  // A link's size is the length of its target text: 3 for "big" and "sub", 7 for "nowhere".
  const Case cases[] = {
      {"empty", true, 0},          {"big", true, 5000}, {"sub", false, -1},
      {"missing", false, -1},      {"link", true, 3},   {"dangling", true, 7},
      {"link-to-folder", true, 3}, {"pipe", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileExists(root / c.name), c.exists);
    EXPECT_EQ(fileSize(root / c.name), c.size);
  }
}

TEST(FileOps, SizeIsSixtyFourBit) {
  TempFolder root;
  // 5 << 30 is 5368709120; cut to 32 bits it would read 1073741824.
  makeSizedFile(root / "sparse", std::uintmax_t{5} << 30);
  EXPECT_EQ(fileSize(root / "sparse"), std::int64_t{5} << 30);
}

TEST(FileOps, DeleteFileRemovesTheEntryNeverAFolderNorALinksTarget) {
  TempFolder root;
  root.file("plain");
  root.file("target");
  root.link("target", "link");
  root.folder("sub");

  EXPECT_EQ(deleteFile(root / "plain").outcome, DeleteOutcome::Done);
  EXPECT_FALSE(present(root / "plain"));
  EXPECT_EQ(deleteFile(root / "plain").outcome, DeleteOutcome::Gone);

  EXPECT_EQ(deleteFile(root / "link").outcome, DeleteOutcome::Done);
  EXPECT_TRUE(present(root / "target"));

  // The refusal comes from unlink itself, which on Linux fails with EISDIR for a folder.
  const auto folder = deleteFile(root / "sub");
  EXPECT_EQ(folder.outcome, DeleteOutcome::Failed);
  EXPECT_EQ(folder.errorText, "Is a directory");
  EXPECT_TRUE(present(root / "sub"));
}

}  // namespace
}  // namespace qm::platform
