/*
 * Creates real folders and entries, runs DirectorySearch over them and compares the names it
 * yields, in GB18030, with the ones created, in UTF-8. The helpers start a search and drain it
 * through next(); tests that also need skippedNames() hold the search object themselves. Folder
 * order is checked through whole searches and directly on comesBeforeInFolder and
 * appendFolderOrderKey, which must agree. The running count of skipped names belongs to the thread
 * and outlives a search, so it is cleared before it is measured.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

using testing::TempFolder;

// Takes the search by reference, so the caller can still ask it for skippedNames() after it is
// drained.
std::vector<std::string> allNames(DirectorySearch& search) {
  std::vector<std::string> names;
  while (auto name = search.next()) names.push_back(*name);
  return names;
}

// Used on both sides of a comparison where the order of names is not what the test is about.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> search(const std::string& patternPath, EntryKind kind) {
  auto directorySearch = DirectorySearch::start(patternPath, kind);
  return allNames(directorySearch);
}

const std::string kHistoryUtf8 = "\xE5\x8E\x86\xE5\x8F\xB2";  // 历史
// The same two characters as kHistoryUtf8: entries are created with the UTF-8 bytes, while
// patterns and yielded names use these.
const std::string kHistoryGb = "\xC0\xFA\xCA\xB7";

// One folder with every kind of entry the search must sort out.
class DirectorySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.file("plan.~(1).dat");
    root.file("README");
    root.file(".hidden");
    root.file(kHistoryUtf8 + ".txt");
    root.folder("sub");
    root.folder(".cache");
    root.link("plan.~(1).dat", "link-to-file");
    root.link("sub", "link-to-folder");
    // The target does not exist; lstat looks at the link itself, so the entry must still be
    // listed.
    root.link("nowhere", "dangling");
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
  }

  TempFolder root;
};

TEST_F(DirectorySearchTest, FilesAreEveryNonDirectoryLinksIncluded) {
  // The expected names include README, so "*.*" must also match a name without a dot.
  EXPECT_EQ(sorted(search(root / "*.*", EntryKind::Files)),
            sorted({"plan.~(1).dat", "README", ".hidden", kHistoryGb + ".txt", "link-to-file",
                    "link-to-folder", "dangling", "pipe"}));
}

TEST_F(DirectorySearchTest, DirectoriesAreRealSubFoldersAfterDotEntries) {
  const auto names = search(root / "*.*", EntryKind::Directories);
  // An ASSERT, because the lines below index up to names[3].
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  EXPECT_EQ(sorted({names[2], names[3]}), sorted({"sub", ".cache"}));
}

TEST_F(DirectorySearchTest, PatternSelectsNames) {
  EXPECT_EQ(search(root / "*.dat", EntryKind::Files), std::vector<std::string>{"plan.~(1).dat"});
  // The dot entries pass through the pattern like other names, so "s*" leaves them out.
  EXPECT_EQ(search(root / "s*", EntryKind::Directories), std::vector<std::string>{"sub"});
  EXPECT_EQ(search(root / (kHistoryGb + ".*"), EntryKind::Files),
            std::vector<std::string>{kHistoryGb + ".txt"});
}

TEST(DirectorySearch, NamesComeInFolderOrderSoVersionsAreNeighbours) {
  TempFolder root;
  // Created out of order; hash-ordered file systems would scatter them.
  for (const char* name : {"plan.~(3).dat", "b.txt", "note.~(5).dat", "plan.~(12).dat", "B.txt",
                           "Plan.~(1).dat", "a", "plan.~(1).dat", "_x", "\xE5\x8E\x86"}) {
    root.file(name);
  }
  // Counts down from d49 to d0, so creation order is not the expected order either.
  for (int i = 0; i < 50; ++i) root.folder(std::string("d").append(std::to_string(49 - i)));
  // Digits compare as bytes, not as numbers: "plan.~(12).dat" precedes "plan.~(3).dat" because '1'
  // is below '3'. "_x" follows the plans because '_' (0x5F) is above 'P' (0x50).
  EXPECT_EQ(search(root / "*.*", EntryKind::Files),
            (std::vector<std::string>{"a", "B.txt", "b.txt", "note.~(5).dat", "Plan.~(1).dat",
                                      "plan.~(1).dat", "plan.~(12).dat", "plan.~(3).dat", "_x",
                                      kHistoryGb.substr(0, 2)}));
  const auto folders = search(root / "*.*", EntryKind::Directories);
  // The 50 folders made above plus the two dot entries.
  ASSERT_EQ(folders.size(), 52u);
  EXPECT_EQ(folders[0], ".");
  EXPECT_EQ(folders[1], "..");
  EXPECT_TRUE(std::is_sorted(
      folders.begin() + 2, folders.end(),
      [](const std::string& a, const std::string& b) { return comesBeforeInFolder(a, b); }));
}

TEST(DirectorySearch, FolderOrderFoldsAsciiLettersOnly) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Folding to capitals matters for '_' (0x5F): it lies above 'Z' (0x5A) but below 'z' (0x7A), so
  // folding to small letters would reverse that pair.
  const Case cases[] = {
      {"a", "B"},         {"B", "b"},  // equal when folded: bytes decide, capitals first
      {"plan", "plan.~"}, {"plan.~(1)", "plan.~(12)"},
      {"Z", "_"},         // '_' sorts after letters
      {"z", "\xC3\xA9"},  // non-ASCII after ASCII, by code point
  };
  // The same order from the folded forms, then the names' own bytes.
  const auto byKeys = [](std::string_view a, std::string_view b) {
    std::string keyA, keyB;
    appendFolderOrderKey(a, keyA);
    appendFolderOrderKey(b, keyB);
    // "B" and "b" both have the key "B", so their own bytes decide: 0x42 before 0x62.
    return keyA != keyB ? keyA < keyB : a < b;
  };
  // Each pair is also tried reversed, since a strict order may hold in one direction only.
  for (const Case& c : cases) {
    EXPECT_TRUE(comesBeforeInFolder(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(comesBeforeInFolder(c.after, c.before)) << c.after << " < " << c.before;
    EXPECT_TRUE(byKeys(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(byKeys(c.after, c.before)) << c.after << " < " << c.before;
  }
}

TEST(DirectorySearch, FolderOrderKeysFoldEveryByteAsItsOwn) {
  // Each byte in the part folded eight at a time and in the rest, beside
  // letters on both sides.
  for (int byte = 1; byte < 256; ++byte) {
    std::string name = "a";
    // Twelve bytes in all: the first eight, "a" and seven copies, are folded as one word; the last
    // four, a copy, "z" and two copies, one by one.
    name.append(8, static_cast<char>(byte)).append("z").append(2, static_cast<char>(byte));
    std::string expected = name;
    for (char& c : expected) c = asciiUpper(c);
    // Text already in the buffer must stay as it is, small letters included.
    std::string keys = "kept";
    appendFolderOrderKey(name, keys);
    EXPECT_EQ(keys, "kept" + expected) << byte;
  }
}

TEST(DirectorySearch, FileSystemRootAsFolder) {
  // The only "/" is at position 0, so the folder must become "/" and not an empty string.
  const auto folders = search("/*.*", EntryKind::Directories);
  EXPECT_NE(std::find(folders.begin(), folders.end(), "tmp"), folders.end());
}

TEST(DirectorySearch, NothingFromAFolderThatCannotBeOpened) {
  TempFolder root;
  root.file("a-file");
  // A missing folder, a file in the place of a folder, and a path that is not valid GB18030. None
  // may yield even the dot entries.
  const std::string cases[] = {root / "missing/*.*", root / "a-file/*.*", "\xFF/*.*"};
  for (const auto& patternPath : cases) {
    SCOPED_TRACE(patternPath);
    EXPECT_TRUE(search(patternPath, EntryKind::Files).empty());
    EXPECT_TRUE(search(patternPath, EntryKind::Directories).empty());
  }
}

TEST(DirectorySearch, EmptyFolderGivesOnlyDotEntries) {
  TempFolder root;
  EXPECT_TRUE(search(root / "*.*", EntryKind::Files).empty());
  EXPECT_EQ(search(root / "*.*", EntryKind::Directories), (std::vector<std::string>{".", ".."}));
}

TEST(DirectorySearch, InvalidNamesAreLeftOutAndCounted) {
  TempFolder root;
  root.file("good");
  root.file("bad\xFF");
  // An overlong form of "/", which strict UTF-8 refuses.
  root.file("bad\xC0\xAF");
  root.folder("bad-folder\x80");
  // Clears what earlier searches on this thread may have left in the count.
  takeSkippedNameCount();

  auto files = DirectorySearch::start(root / "*.*", EntryKind::Files);
  EXPECT_EQ(allNames(files), std::vector<std::string>{"good"});
  // The badly named folder is not counted here, because the listing holds only entries of the kind
  // asked for.
  EXPECT_EQ(files.skippedNames(), 2u);
  auto folders = DirectorySearch::start(root / "*.*", EntryKind::Directories);
  EXPECT_EQ(allNames(folders), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(folders.skippedNames(), 1u);

  std::uint64_t otherThread = 99;
  std::thread([&] {
    auto search = DirectorySearch::start(root / "*.*", EntryKind::Files);
    allNames(search);
    // Must be taken inside the thread, as the count is thread-local.
    otherThread = takeSkippedNameCount();
  }).join();
  EXPECT_EQ(otherThread, 2u);
  // Two files and one folder from this thread's searches; the other thread's two stay out.
  EXPECT_EQ(takeSkippedNameCount(), 3u);
  EXPECT_EQ(takeSkippedNameCount(), 0u);
}

TEST(DirectorySearch, EndIsFinal) {
  TempFolder root;
  root.file("only");
  auto files = DirectorySearch::start(root / "*.*", EntryKind::Files);
  EXPECT_EQ(files.next(), "only");
  EXPECT_EQ(files.next(), std::nullopt);
  EXPECT_EQ(files.next(), std::nullopt);
}

TEST(DirectorySearch, EntryKindFromTheServiceArguments) {
  EXPECT_EQ(entryKindFor(0, 1), EntryKind::Files);
  EXPECT_EQ(entryKindFor(0x10, 0), EntryKind::Directories);
  EXPECT_EQ(entryKindFor(0, 0), std::nullopt);
  EXPECT_EQ(entryKindFor(0x10, 1), std::nullopt);
  // 0x16 contains the 0x10 bit, but the mask must match exactly.
  EXPECT_EQ(entryKindFor(0x16, 0), std::nullopt);
}

}  // namespace
}  // namespace qm::platform
