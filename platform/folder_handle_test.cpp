/*
 * Exercises open folders on a real temporary tree, changing that tree behind an open handle. Each
 * test notes identities with lstat, independently of the code under test, then renames or replaces
 * entries and checks that the handle accepts only what was listed. Replacements are made while the
 * original still exists, because a file system may give a freed inode number to the next new file,
 * which would then look like the original.
 */
#include "platform/folder_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

using testing::TempFolder;
using Outcome = FolderHandle::OpenOutcome;
namespace fs = std::filesystem;

// Uses lstat, so for a link this is the identity of the link itself, as in a listing.
FileIdentity identityAt(const std::string& path) {
  struct stat status;
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Starts from Unreadable, so that Opened can only have come from the call. The handle is moved out
// because it cannot be copied.
FolderHandle openOrFail(const std::string& path) {
  Outcome outcome = Outcome::Unreadable;
  auto folder = FolderHandle::open(path, outcome);
  EXPECT_EQ(outcome, Outcome::Opened) << path;
  return std::move(*folder);
}

TEST(FolderHandle, ReadsEveryEntryOnceWithItsKindAndSize) {
  TempFolder root;
  root.file("a.dat", 3000);
  root.folder("sub");
  root.link("a.dat", "link");
  FolderHandle folder = openOrFail(root.path());
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(folder.readEntries(entries));
  // The system lists entries in no fixed order; sorting by name gives the indexes below their
  // meaning.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.dat");
  EXPECT_FALSE(entries[0].isFolder);
  EXPECT_EQ(entries[0].size, 3000);
  EXPECT_EQ(entries[0].identity, identityAt(root / "a.dat"));
  EXPECT_EQ(entries[1].name, "link");
  EXPECT_FALSE(entries[1].isFolder) << "a link is a file of its own";
  // The link's text "a.dat" has 5 characters, while the file it points to has 3000 bytes.
  EXPECT_EQ(entries[1].size, 5) << "the link's own size";
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_TRUE(entries[2].isFolder);
}

TEST(FolderHandle, OpensASubFolderOnlyWhenItIsTheOneListed) {
  TempFolder root;
  root.folder("History/sub");
  root.folder("outside");
  const FileIdentity listed = identityAt(root / "History/sub");
  // Opened once, before any change, so all cases go through the same parent handle.
  FolderHandle history = openOrFail(root / "History");

  struct Case {
    const char* name;
    void (*change)(const TempFolder&);
    Outcome outcome;
  };
  const Case cases[] = {
      {"unchanged", [](const TempFolder&) {}, Outcome::Opened},
      {"swapped for a link",
       [](const TempFolder& r) {
         fs::rename(r / "History/sub", r / "History/moved");
         r.link(r / "outside", "History/sub");
       },
       Outcome::Replaced},
      {"replaced by another folder",
       [](const TempFolder& r) {
         // Moved away instead of deleted: the original keeps its inode, so the new folder cannot
         // receive the same number.
         fs::rename(r / "History/sub", r / "History/moved");
         r.folder("History/sub");
       },
       Outcome::Replaced},
      {"replaced by a file",
       [](const TempFolder& r) {
         fs::rename(r / "History/sub", r / "History/moved");
         r.file("History/sub");
       },
       Outcome::Replaced},
      {"gone", [](const TempFolder& r) { fs::rename(r / "History/sub", r / "History/moved"); },
       Outcome::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(root);
    // This starting value alone would satisfy the "unchanged" case, so the check on has_value()
    // below is what proves that a folder was really opened.
    Outcome outcome = Outcome::Opened;
    const auto sub = history.openSubFolder("sub", listed, true, outcome);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(sub.has_value(), c.outcome == Outcome::Opened);
    // Put the listed folder back for the next case.
    if (fs::exists(root / "History/moved")) {
      // Removes whatever took the place of the folder. For a link that is the link alone, not the
      // folder outside, and in the "gone" case there is nothing to remove.
      fs::remove_all(root / "History/sub");
      fs::rename(root / "History/moved", root / "History/sub");
    }
  }
}

TEST(FolderHandle, RemovesAFileOnlyWhileItIsTheOneListed) {
  TempFolder root;
  root.file("a.dat");
  root.file("b.dat");
  root.folder("sub");
  const FileIdentity a = identityAt(root / "a.dat");
  const FileIdentity b = identityAt(root / "b.dat");
  FolderHandle folder = openOrFail(root.path());

  // b.dat replaced by another file of the same name.
  root.file("b.new");
  // b.new was created while the old b.dat still existed, so the two have different inodes. The
  // rename then puts the new file under the listed name.
  fs::rename(root / "b.new", root / "b.dat");
  const DeleteResult replaced = folder.removeFile("b.dat", b);
  EXPECT_EQ(replaced.outcome, DeleteOutcome::Failed);
  EXPECT_EQ(replaced.errorText, "it is no longer the file that was listed");
  EXPECT_TRUE(fs::exists(root / "b.dat"));

  // The identity passed here is the right one, so the refusal can only come from the entry being a
  // folder.
  EXPECT_EQ(folder.removeFile("sub", identityAt(root / "sub")).outcome, DeleteOutcome::Failed);
  EXPECT_TRUE(fs::exists(root / "sub"));
  EXPECT_EQ(folder.removeFile("a.dat", a).outcome, DeleteOutcome::Done);
  EXPECT_FALSE(fs::exists(root / "a.dat"));
  // The name is looked up before the identity is compared, so a missing file gives Gone and not a
  // mismatch.
  EXPECT_EQ(folder.removeFile("a.dat", a).outcome, DeleteOutcome::Gone);
}

TEST(FolderHandle, KnowsWhetherItsPathStillLeadsToIt) {
  TempFolder root;
  root.folder("History");
  root.folder("other");
  FolderHandle history = openOrFail(root / "History");
  root.link("History", "chosen");
  EXPECT_TRUE(history.isAt(root / "History"));
  EXPECT_TRUE(history.isAt(root / "chosen"));
  // The handle still refers to the moved folder, but nothing is at the old path any more.
  fs::rename(root / "History", root / "moved");
  EXPECT_FALSE(history.isAt(root / "History"));
  // Now the path leads to a folder again, but to another one, so only the identity comparison can
  // tell.
  root.link(root / "other", "History");
  EXPECT_FALSE(history.isAt(root / "History"));
}

}  // namespace
}  // namespace qm::platform
