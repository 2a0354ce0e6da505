/*
 * Checks the file operations against real entries in a temporary folder: plain files, folders,
 * links, a pipe and a sparse file. The FileOps tests cover measuring and deleting by a single
 * path; the RemoveFileUnder tests run a table of relative paths, each on a newly built tree, and
 * compare outcome, message and what is left on disk. Expected messages are the Linux system texts,
 * so they depend on the platform.
 */
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

using testing::TempFolder;

// Uses lstat so that a dangling link still counts as present; a check that followed links would
// report it missing.
bool present(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// A link's size is the length of its target text: "big" gives 3 although that file holds 5000
// bytes, and "nowhere" gives 7 although nothing is there.
TEST(FileOps, ExistsAndSizeJudgeByLstat) {
  TempFolder root;
  root.file("empty");
  root.file("big", 5000);
  root.folder("sub");
  root.link("big", "link");
  root.link("nowhere", "dangling");
  root.link("sub", "link-to-folder");
  // A pipe is not a directory, so it counts as a file; lstat measures it without opening it, which
  // could block.
  ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool exists;
    std::int64_t size;
  };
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

// 5 << 30 is 5,368,709,120 bytes, beyond 32 bits: a size cut to 32 bits would come out as
// 1,073,741,824.
TEST(FileOps, SizeIsSixtyFourBit) {
  TempFolder root;
  root.file("sparse");
  std::filesystem::resize_file(root / "sparse", std::uintmax_t{5} << 30);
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
  // Deleting the same path again must report Gone, which callers can tell apart from Failed.
  EXPECT_EQ(deleteFile(root / "plain").outcome, DeleteOutcome::Gone);

  EXPECT_EQ(deleteFile(root / "link").outcome, DeleteOutcome::Done);
  EXPECT_TRUE(present(root / "target"));

  const auto folder = deleteFile(root / "sub");
  EXPECT_EQ(folder.outcome, DeleteOutcome::Failed);
  EXPECT_EQ(folder.errorText, "Is a directory");
  EXPECT_TRUE(present(root / "sub"));
}

// A tree with the folder the user chose, reached through a link, and an
// outside folder that links inside it point to.
void buildTree(const TempFolder& root) {
  root.folder("History/sub/deeper");
  root.folder("outside");
  root.file("History/a.dat");
  root.file("History/sub/b.dat");
  root.file("History/sub/deeper/c.dat");
  root.file("outside/b.dat");
  root.file("outside/secret");
  root.link("outside", "History/swapped");
  root.link("../outside/secret", "History/link-to-secret");
  // The tests pass this link as the chosen folder, so the starting folder must be opened with
  // links followed, unlike the directories below it.
  root.link("History", "chosen");
}

// Covers three groups: paths that remove an entry, names that are absent, and paths refused either
// by the system ("Not a directory") or by the component check ("is not a plain path").
TEST(RemoveFileUnder, Outcomes) {
  struct Case {
    const char* relativePath;
    DeleteOutcome outcome;
    const char* errorText;
    const char* removed;  // relative to the test folder, or null
  };
  const Case cases[] = {
      {"a.dat", DeleteOutcome::Done, "", "History/a.dat"},
      {"sub/b.dat", DeleteOutcome::Done, "", "History/sub/b.dat"},
      {"sub/deeper/c.dat", DeleteOutcome::Done, "", "History/sub/deeper/c.dat"},
      {"link-to-secret", DeleteOutcome::Done, "", "History/link-to-secret"},
      {"missing.dat", DeleteOutcome::Gone, "", nullptr},
      {"nowhere/x.dat", DeleteOutcome::Gone, "", nullptr},
      {"swapped/b.dat", DeleteOutcome::Failed, "Not a directory", nullptr},
      {"sub", DeleteOutcome::Failed, "Is a directory", nullptr},
      {"a.dat/x", DeleteOutcome::Failed, "Not a directory", nullptr},
      {"../outside/b.dat", DeleteOutcome::Failed,
       "the path \"../outside/b.dat\" is not a plain path inside the folder", nullptr},
      {"sub/../a.dat", DeleteOutcome::Failed,
       "the path \"sub/../a.dat\" is not a plain path inside the folder", nullptr},
      {"./a.dat", DeleteOutcome::Failed,
       "the path \"./a.dat\" is not a plain path inside the folder", nullptr},
      {"/etc/passwd", DeleteOutcome::Failed,
       "the path \"/etc/passwd\" is not a plain path inside the folder", nullptr},
      {"sub//b.dat", DeleteOutcome::Failed,
       "the path \"sub//b.dat\" is not a plain path inside the folder", nullptr},
      {"sub/", DeleteOutcome::Failed, "the path \"sub/\" is not a plain path inside the folder",
       nullptr},
      {"", DeleteOutcome::Failed, "the path \"\" is not a plain path inside the folder", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relativePath);
    // Successful cases delete from the tree, so each case needs its own.
    TempFolder root;
    buildTree(root);
    const auto result = removeFileUnder(root / "chosen", c.relativePath);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.errorText, c.errorText);
    if (c.removed) {
      EXPECT_FALSE(present(root / c.removed));
    }
    EXPECT_TRUE(present(root / "outside/b.dat"));
    EXPECT_TRUE(present(root / "outside/secret"));
    EXPECT_TRUE(present(root / "History/sub"));
  }
}

// A missing starting folder gives Gone like a missing file, since ENOENT is treated alike at every
// step.
TEST(RemoveFileUnder, MissingFolderIsGone) {
  TempFolder root;
  EXPECT_EQ(removeFileUnder(root / "missing", "a.dat").outcome, DeleteOutcome::Gone);
}

}  // namespace
}  // namespace qm::platform
