/*
 * Runs FolderHandle against real folders on disk, each test in a TempFolder of its own. The tests
 * record a file or folder with lstat, as a listing would, then change the disk and check what the
 * handle still opens, removes or recognises. Several tests go through a table of cases, where
 * SCOPED_TRACE names the case that failed. The order matters throughout: the record is taken
 * before the change, since it stands for what the listing saw.
 */
#include "platform/folder_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

using testing::TempFolder;
using Outcome = FolderHandle::OpenOutcome;
namespace fs = std::filesystem;

// Uses lstat, so a link gives its own identity and not its target's, as readEntries() does.
FileIdentity identityAt(const std::string& path) {
  struct stat status;
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The modification time is in nanoseconds since 1970, the unit that the POSIX side compares
// exactly; whole seconds would never match a file with a fraction.
ListedFile listedAt(const std::string& path) {
  struct stat status;
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {
      identityAt(path), static_cast<std::int64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

FolderHandle openOrFail(const std::string& path) {
  Outcome outcome = Outcome::Unreadable;
  std::string why;
  auto folder = FolderHandle::open(path, outcome, why);
  EXPECT_EQ(outcome, Outcome::Opened) << path;
  // Moved out of the optional because a FolderHandle cannot be copied.
  return std::move(*folder);
}

// The names in the folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator promises no order; sorted names can be compared as whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FolderHandle, AFolderThatCannotBeOpenedSaysWhy) {
  TempFolder root;
  root.file("plain");
  struct Case {
    const char* name;
    Outcome outcome;
    const char* why;
  };
  // "plain" exists, but opening it as a folder fails with ENOTDIR, which counts as Replaced and
  // not as Missing.
  const Case cases[] = {{"none", Outcome::Missing, "No such file or directory"},
                        {"plain", Outcome::Replaced, "Not a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the outcome no case expects, so an open() that forgot to set it would fail the
    // test.
    Outcome outcome = Outcome::Opened;
    std::string why;
    EXPECT_FALSE(FolderHandle::open(root / c.name, outcome, why));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(why, c.why);
  }
}

TEST(FolderHandle, ReadsEveryEntryOnceWithItsKindAndSize) {
  TempFolder root;
  root.file("a.dat", 3000);
  root.folder("sub");
  root.link("a.dat", "link");
  FolderHandle folder = openOrFail(root.path());
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(folder.readEntries(entries));
  // Entries come in the system's order; sorted by name they are a.dat, link, sub, which the
  // indexes below rely on.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.dat");
  EXPECT_FALSE(entries[0].isFolder);
  EXPECT_EQ(entries[0].size, 3000);
  EXPECT_EQ(entries[0].identity, identityAt(root / "a.dat"));
  EXPECT_EQ(entries[1].name, "link");
  EXPECT_FALSE(entries[1].isFolder) << "a link is a file of its own";
  // A link's size is the length of its target text: "a.dat" is 5 bytes, against the 3000 of the
  // file it leads to.
  EXPECT_EQ(entries[1].size, 5) << "the link's own size";
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_TRUE(entries[2].isFolder);
}

TEST(FolderHandle, OpensASubFolderOnlyWhenItIsTheOneListed) {
  TempFolder root;
  root.folder("History/sub");
  root.folder("outside");
  // Taken once, before any case runs: each case must put this same folder back, not a new one of
  // the same name.
  const FileIdentity listed = identityAt(root / "History/sub");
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
         // Renamed and not deleted: the listed folder keeps its inode number, so the replacement
         // cannot be given the same one and pass for it.
         fs::rename(r / "History/sub", r / "History/moved");
         r.link(r / "outside", "History/sub");
       },
       Outcome::Replaced},
      {"replaced by another folder",
       [](const TempFolder& r) {
         // The new folder opens without error here; only the comparison of identities tells it
         // from the listed one.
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
    Outcome outcome = Outcome::Opened;
    const auto sub = history.openSubFolder("sub", listed, true, outcome);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(sub.has_value(), c.outcome == Outcome::Opened);
    // Put the listed folder back for the next case.
    if (fs::exists(root / "History/moved")) {
      // Removes a link itself, not the folder it leads to, and does nothing in the "gone" case,
      // where the name is free.
      fs::remove_all(root / "History/sub");
      fs::rename(root / "History/moved", root / "History/sub");
    }
  }
}

TEST(FolderHandle, RemovesAFileOnlyWhileItIsTheOneListedUnchanged) {
  struct Case {
    const char* name;
    void (*change)(const TempFolder&);
    DeleteOutcome outcome;
  };
  const Case cases[] = {
      {"unchanged", [](const TempFolder&) {}, DeleteOutcome::Done},
      {"replaced by another file",
       [](const TempFolder& r) {
         // Made under another name while b.dat still exists, so the two have different inode
         // numbers. The size stays 10 and cannot give the change away.
         r.file("b.new", 10);
         fs::rename(r / "b.new", r / "b.dat");
       },
       DeleteOutcome::Changed},
      {"written to",
       [](const TempFolder& r) { std::ofstream(r / "b.dat", std::ios::app) << "more"; },
       DeleteOutcome::Changed},
      {"given another modification time",
       [](const TempFolder& r) {
         // Identity and size stay as listed, so the time alone must make the file count as
         // changed.
         fs::last_write_time(r / "b.dat", fs::last_write_time(r / "b.dat") - std::chrono::hours(1));
       },
       DeleteOutcome::Changed},
      {"replaced by a folder",
       [](const TempFolder& r) {
         fs::remove(r / "b.dat");
         r.folder("b.dat");
       },
       DeleteOutcome::Changed},
      {"gone", [](const TempFolder& r) { fs::remove(r / "b.dat"); }, DeleteOutcome::Gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, since a removal or a change cannot be undone for the next one.
    TempFolder root;
    root.file("b.dat", 10);
    const ListedFile listed = listedAt(root / "b.dat");
    FolderHandle folder = openOrFail(root.path());
    c.change(root);
    // Asked before removeFile(), which may take the file away; both must agree on whether it is
    // the listed one.
    EXPECT_EQ(folder.holdsListedFile("b.dat", listed), c.outcome == DeleteOutcome::Done);
    const DeleteResult result = folder.removeFile("b.dat", listed);
    EXPECT_EQ(result.outcome, c.outcome);
    // Empty for Gone and Changed too: only Failed carries a text.
    EXPECT_EQ(result.errorText, "");
    // A Changed entry was renamed aside for the check, so finding b.dat here also shows that it
    // was renamed back.
    const bool left = c.outcome != DeleteOutcome::Done && c.outcome != DeleteOutcome::Gone;
    EXPECT_EQ(namesIn(root.path()),
              left ? std::vector<std::string>{"b.dat"} : std::vector<std::string>{})
        << "what is not the listed file is left under its own name";
  }
}

TEST(FolderHandle, AFileRenamedOverTheListedNameAfterTheCheckIsNotRemoved) {
  TempFolder root;
  root.file("old.~(1).dat", 10);
  root.file("unlisted", 20);
  const ListedFile listed = listedAt(root / "old.~(1).dat");
  FolderHandle folder = openOrFail(root.path());
  // The hook runs while the listed file waits under its private name, so the rename lands on a
  // free name. The unlink then takes the private name and leaves the newcomer alone.
  const DeleteResult result = folder.removeFile(
      "old.~(1).dat", listed, [&] { fs::rename(root / "unlisted", root / "old.~(1).dat"); });
  EXPECT_EQ(result.outcome, DeleteOutcome::Done);
  EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"old.~(1).dat"});
  // The name alone would not tell the two files apart; 20 bytes against 10 does.
  EXPECT_EQ(fs::file_size(root / "old.~(1).dat"), 20u) << "the unlisted file's data is still there";
}

TEST(FolderHandle, RemovesALinkAsItselfAndNeverAFolder) {
  TempFolder root;
  root.file("target");
  root.link("target", "link");
  root.folder("sub");
  FolderHandle folder = openOrFail(root.path());
  // The record matches the folder in identity, size and time, so only the check for a folder can
  // refuse it.
  EXPECT_EQ(folder.removeFile("sub", listedAt(root / "sub")).outcome, DeleteOutcome::Changed);
  EXPECT_TRUE(fs::is_directory(root / "sub"));
  EXPECT_EQ(folder.removeFile("link", listedAt(root / "link")).outcome, DeleteOutcome::Done);
  EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"sub", "target"}));
}

TEST(FolderHandle, KnowsWhetherItsPathStillLeadsToIt) {
  TempFolder root;
  root.folder("History");
  root.folder("other");
  FolderHandle history = openOrFail(root / "History");
  root.link("History", "chosen");
  EXPECT_TRUE(history.isAt(root / "History"));
  // The path is followed through the link, so another way to the same folder counts as well.
  EXPECT_TRUE(history.isAt(root / "chosen"));
  fs::rename(root / "History", root / "moved");
  // The handle stays open on the moved folder, but nothing is left at the old path.
  EXPECT_FALSE(history.isAt(root / "History"));
  root.link(root / "other", "History");
  // Now the path leads to a folder again, but to one with another identity.
  EXPECT_FALSE(history.isAt(root / "History"));
}

}  // namespace
}  // namespace qm::platform
