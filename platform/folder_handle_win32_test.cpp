// The Windows folder handles on real folders (under Wine in CI). No test here
// makes a symbolic link: Wine cannot make Windows ones, and it deletes the
// target of a Unix one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/folder_handle.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

using testing::Win32TempFolder;
using Outcome = FolderHandle::OpenOutcome;
namespace fs = std::filesystem;

fs::path pathOf(const std::string& utf8) { return fs::path(toWide(utf8)); }

void makeFile(const std::string& path, std::size_t size) {
  std::ofstream(pathOf(path), std::ios::binary) << std::string(size, 'x');
}

FileIdentity identityAt(const std::string& path) {
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_TRUE(file.valid() && ::GetFileInformationByHandle(file.get(), &information)) << path;
  return {information.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

FolderHandle openOrFail(const std::string& path) {
  Outcome outcome = Outcome::Unreadable;
  std::string why;
  auto folder = FolderHandle::open(path, outcome, why);
  EXPECT_EQ(outcome, Outcome::Opened) << path;
  return std::move(*folder);
}

std::vector<FolderEntry> entriesOf(FolderHandle& folder) {
  std::vector<FolderEntry> entries;
  EXPECT_TRUE(folder.readEntries(entries));
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// The entry `name` of the folder as a listing of it records it now.
ListedFile listedIn(const std::string& folder, const std::string& name) {
  FolderHandle listing = openOrFail(folder);
  for (const FolderEntry& entry : entriesOf(listing)) {
    if (entry.name == name) return {entry.identity, entry.size, entry.modified};
  }
  ADD_FAILURE() << name << " is not in " << folder;
  return {};
}

TEST(FolderHandleWin32, OneListingGivesNamesKindsSizesAndIdentities) {
  Win32TempFolder root;
  makeFile(root / "a.dat", 3000);
  makeFile(root / "文件.txt", 7);
  fs::create_directory(pathOf(root / "sub"));
  FolderHandle folder = openOrFail(root.path());
  EXPECT_EQ(folder.identity(), identityAt(root.path()));
  const auto entries = entriesOf(folder);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.dat");
  EXPECT_FALSE(entries[0].isFolder);
  EXPECT_EQ(entries[0].size, 3000);
  EXPECT_EQ(entries[0].identity, identityAt(root / "a.dat"));
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].isFolder);
  EXPECT_EQ(entries[1].identity, identityAt(root / "sub"));
  EXPECT_EQ(entries[2].name, "文件.txt") << "names are UTF-8";
  EXPECT_EQ(entries[2].size, 7);
}

TEST(FolderHandleWin32, MissingFolderAndAFileWhereOneWasExpected) {
  Win32TempFolder root;
  makeFile(root / "file", 1);
  Outcome outcome = Outcome::Opened;
  std::string why;
  EXPECT_FALSE(FolderHandle::open(root / "none", outcome, why));
  EXPECT_EQ(outcome, Outcome::Missing);
  EXPECT_FALSE(why.empty()) << "the system's words for it";
  EXPECT_FALSE(FolderHandle::open(root / "file", outcome, why));
  EXPECT_EQ(outcome, Outcome::Replaced);
}

TEST(FolderHandleWin32, EntersASubFolderOnlyWhenItIsTheOneListed) {
  Win32TempFolder root;
  fs::create_directories(pathOf(root / "History/sub"));
  makeFile(root / "History/sub/inner.txt", 2);
  const FileIdentity listed = identityAt(root / "History/sub");
  FolderHandle history = openOrFail(root / "History");

  Outcome outcome = Outcome::Unreadable;
  auto sub = history.openSubFolder("sub", listed, true, outcome);
  ASSERT_TRUE(sub);
  EXPECT_EQ(outcome, Outcome::Opened);
  const auto inner = entriesOf(*sub);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].name, "inner.txt");
  sub.reset();

  auto again = history.openSubFolder(".", history.identity(), true, outcome);
  ASSERT_TRUE(again) << "\".\" opens the folder itself";
  EXPECT_EQ(entriesOf(*again).size(), 1u);

  EXPECT_FALSE(history.openSubFolder("none", listed, false, outcome));
  EXPECT_EQ(outcome, Outcome::Missing);
  EXPECT_FALSE(history.openSubFolder("..", listed, false, outcome)) << "one plain name only";
  EXPECT_FALSE(history.openSubFolder("sub\\..\\sub", listed, false, outcome));

  fs::rename(pathOf(root / "History/sub"), pathOf(root / "History/moved"));
  fs::create_directory(pathOf(root / "History/sub"));
  EXPECT_FALSE(history.openSubFolder("sub", listed, false, outcome));
  EXPECT_EQ(outcome, Outcome::Replaced) << "another folder under the listed name";
  auto moved = history.openSubFolder("moved", listed, false, outcome);
  EXPECT_TRUE(moved) << "the listed folder under its new name";

  fs::remove(pathOf(root / "History/sub"));
  makeFile(root / "History/sub", 1);
  EXPECT_FALSE(history.openSubFolder("sub", listed, false, outcome));
  EXPECT_EQ(outcome, Outcome::Replaced) << "a file under the listed name";
}

TEST(FolderHandleWin32, DeletesByHandleOnlyTheFileThatWasListed) {
  Win32TempFolder root;
  makeFile(root / "old.~(1).dat", 10);
  makeFile(root / "swapped.~(1).dat", 10);
  makeFile(root / "grown.~(1).dat", 10);
  fs::create_directory(pathOf(root / "folder"));
  FolderHandle folder = openOrFail(root.path());
  const ListedFile old = listedIn(root.path(), "old.~(1).dat");
  const ListedFile swapped = listedIn(root.path(), "swapped.~(1).dat");
  const ListedFile grown = listedIn(root.path(), "grown.~(1).dat");

  EXPECT_EQ(folder.removeFile("old.~(1).dat", old).outcome, DeleteOutcome::Done);
  EXPECT_FALSE(fs::exists(pathOf(root / "old.~(1).dat")));
  EXPECT_EQ(folder.removeFile("old.~(1).dat", old).outcome, DeleteOutcome::Gone);

  // Replaced between the listing and the deletion: the new file stays. It is
  // made while the listed one still exists, so it cannot reuse its file number.
  makeFile(root / "swapped.new", 20);
  fs::rename(pathOf(root / "swapped.new"), pathOf(root / "swapped.~(1).dat"));
  EXPECT_FALSE(folder.holdsListedFile("swapped.~(1).dat", swapped));
  EXPECT_EQ(folder.removeFile("swapped.~(1).dat", swapped).outcome, DeleteOutcome::Changed);
  EXPECT_TRUE(fs::exists(pathOf(root / "swapped.~(1).dat")));

  // Written to since the listing: the same file, but no longer as listed.
  std::ofstream(pathOf(root / "grown.~(1).dat"), std::ios::binary | std::ios::app) << "more";
  EXPECT_FALSE(folder.holdsListedFile("grown.~(1).dat", grown));
  EXPECT_EQ(folder.removeFile("grown.~(1).dat", grown).outcome, DeleteOutcome::Changed);
  EXPECT_TRUE(fs::exists(pathOf(root / "grown.~(1).dat")));

  const DeleteResult aFolder = folder.removeFile("folder", listedIn(root.path(), "folder"));
  EXPECT_EQ(aFolder.outcome, DeleteOutcome::Failed);
  EXPECT_TRUE(fs::exists(pathOf(root / "folder")));
  EXPECT_EQ(folder.removeFile("folder:stream", old).outcome, DeleteOutcome::Failed)
      << "a stream of a file is no file name";
}

TEST(FolderHandleWin32, AHeldFolderStaysWhereItIs) {
  Win32TempFolder root;
  fs::create_directories(pathOf(root / "History/sub"));
  fs::create_directory(pathOf(root / "Other"));
  std::optional<FolderHandle> history = openOrFail(root / "History");
  EXPECT_TRUE(history->isAt(root / "History"));
  EXPECT_FALSE(history->isAt(root / "Other"));
  std::error_code refused;
  fs::rename(pathOf(root / "History"), pathOf(root / "Moved"), refused);
  EXPECT_TRUE(refused) << "no one moves a held folder";
  fs::rename(pathOf(root / "History/sub"), pathOf(root / "History/moved"), refused);
  EXPECT_FALSE(refused) << "what is in it stays the user's";
  history.reset();
  fs::rename(pathOf(root / "History"), pathOf(root / "Moved"));
}

TEST(FolderHandleWin32, CountsTheUsableProcessors) { EXPECT_GE(usableProcessors(), 1u); }

}  // namespace
}  // namespace qm::platform
