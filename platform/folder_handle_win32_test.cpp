// The Windows folder handles on real folders (under Wine in CI). No test here
// makes a symbolic link: Wine cannot make Windows ones, and it deletes the
// target of a Unix one.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/folder_handle.h"
#include "platform/testing/child_process_win32.h"
#include "platform/testing/temp_folder_win32.h"
#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

using testing::Win32TempFolder;
using Outcome = FolderHandle::OpenOutcome;
namespace fs = std::filesystem;

// Widens the name first, so that it does not matter how the library would read a narrow string on
// Windows for a name such as 文件.txt.
fs::path pathOf(const std::string& utf8) { return fs::path(toWide(utf8)); }

// The stream is a temporary: it is flushed and closed at the end of the statement, so callers can
// list, rename or delete the file at once. A file already there is cut to the new content.
void makeFile(const std::string& path, std::size_t size) {
  std::ofstream(pathOf(path), std::ios::binary) << std::string(size, 'x');
}

// Asks the system by path, without FolderHandle, so that the tests compare the handle's identities
// with an independent answer. Backup semantics are needed because CreateFileW opens no folder
// without them. A failure is recorded against the test and gives an identity of zeros.
FileIdentity identityAt(const std::string& path) {
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_TRUE(file.valid() && ::GetFileInformationByHandle(file.get(), &information)) << path;
  // The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is undefined.
  // High 1 and low 2 give 0x100000002.
  return {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// The outcome starts as something other than Opened, so the expectation holds only when open()
// itself has set it.
FolderHandle openOrFail(const std::string& path) {
  Outcome outcome = Outcome::Unreadable;
  std::string why;
  auto folder = FolderHandle::open(path, outcome, why);
  EXPECT_EQ(outcome, Outcome::Opened) << path;
  return std::move(*folder);
}

// The system promises no order for a listing, so the entries are sorted and tests may use fixed
// indexes. The comparison is by bytes: "文件.txt" comes after "sub" because its UTF-8 bytes lie
// above ASCII.
std::vector<FolderEntry> entriesOf(FolderHandle& folder) {
  std::vector<FolderEntry> entries;
  EXPECT_TRUE(folder.readEntries(entries));
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// The entry `name` of the folder as a listing of it records it now.
ListedFile listedIn(const std::string& folder, const std::string& name) {
  // Lists through a handle of its own, so the handle under test takes no part in making the record
  // it is later checked against.
  FolderHandle listing = openOrFail(folder);
  for (const FolderEntry& entry : entriesOf(listing)) {
    if (entry.name == name) return {entry.identity, entry.size, entry.modified};
  }
  ADD_FAILURE() << name << " is not in " << folder;
  return {};
}

// The three entries differ in size or kind, so a mix-up between them shows. Their identities must
// equal the ones identityAt() gets by opening each path, since the other tests use the two sources
// interchangeably.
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
  // Starts as Opened, the one value that would be wrong here, so a failing open has to set the
  // outcome itself.
  Outcome outcome = Outcome::Opened;
  std::string why;
  EXPECT_FALSE(FolderHandle::open(root / "none", outcome, why));
  EXPECT_EQ(outcome, Outcome::Missing);
  EXPECT_FALSE(why.empty()) << "the system's words for it";
  // Something does exist under this name, so the outcome is Replaced and not Missing.
  EXPECT_FALSE(FolderHandle::open(root / "file", outcome, why));
  EXPECT_EQ(outcome, Outcome::Replaced);
}

// Follows one listed identity while names change around it: openSubFolder() must find both the
// plain name and the folder that had this identity when listed.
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
  // Closes the handle on the sub folder before that folder is renamed further down.
  sub.reset();

  // The identity passed is the folder's own, and the single entry found is "sub"; the listing made
  // through the first handle does not use it up for this one.
  auto again = history.openSubFolder(".", history.identity(), true, outcome);
  ASSERT_TRUE(again) << "\".\" opens the folder itself";
  EXPECT_EQ(entriesOf(*again).size(), 1u);

  // The name does not exist, so the outcome is Missing although the identity passed belongs to a
  // real folder.
  EXPECT_FALSE(history.openSubFolder("none", listed, false, outcome));
  EXPECT_EQ(outcome, Outcome::Missing);
  EXPECT_FALSE(history.openSubFolder("..", listed, false, outcome)) << "one plain name only";
  // This path would lead back to the listed folder and its identity would match, so the form of
  // the name is the only ground for refusing it.
  EXPECT_FALSE(history.openSubFolder("sub\\..\\sub", listed, false, outcome));

  // A rename keeps the file index, so the listed identity now belongs to "moved". The new "sub" is
  // made while the old folder still exists and therefore cannot be given the same index.
  fs::rename(pathOf(root / "History/sub"), pathOf(root / "History/moved"));
  fs::create_directory(pathOf(root / "History/sub"));
  EXPECT_FALSE(history.openSubFolder("sub", listed, false, outcome));
  EXPECT_EQ(outcome, Outcome::Replaced) << "another folder under the listed name";
  auto moved = history.openSubFolder("moved", listed, false, outcome);
  EXPECT_TRUE(moved) << "the listed folder under its new name";

  // This removes the second "sub", not the listed folder, which lives on as "moved" and keeps its
  // identity in use. The file made next cannot share it.
  fs::remove(pathOf(root / "History/sub"));
  makeFile(root / "History/sub", 1);
  EXPECT_FALSE(history.openSubFolder("sub", listed, false, outcome));
  EXPECT_EQ(outcome, Outcome::Replaced) << "a file under the listed name";
}

// All three records are taken before anything changes, and each file then meets a different fate:
// deleted as listed, replaced by another, or written to. A refused deletion must leave the file in
// place, so each outcome is checked together with what is on the disk.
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
  // The same record a second time: a file that is already gone has an outcome of its own and is no
  // failure.
  EXPECT_EQ(folder.removeFile("old.~(1).dat", old).outcome, DeleteOutcome::Gone);

  // Replaced between the listing and the deletion: the new file stays. It is
  // made while the listed one still exists, so it cannot reuse its file number.
  makeFile(root / "swapped.new", 20);
  // The rename replaces the file of the same name. What stands there now has another identity and
  // 20 bytes instead of 10.
  fs::rename(pathOf(root / "swapped.new"), pathOf(root / "swapped.~(1).dat"));
  EXPECT_FALSE(folder.holdsListedFile("swapped.~(1).dat", swapped));
  EXPECT_EQ(folder.removeFile("swapped.~(1).dat", swapped).outcome, DeleteOutcome::Changed);
  EXPECT_TRUE(fs::exists(pathOf(root / "swapped.~(1).dat")));

  // Written to since the listing: the same file, but no longer as listed.
  std::ofstream(pathOf(root / "grown.~(1).dat"), std::ios::binary | std::ios::app) << "more";
  // Ten bytes have become fourteen under an unchanged identity, so comparing identities alone
  // would let the newer content be deleted.
  EXPECT_FALSE(folder.holdsListedFile("grown.~(1).dat", grown));
  EXPECT_EQ(folder.removeFile("grown.~(1).dat", grown).outcome, DeleteOutcome::Changed);
  EXPECT_TRUE(fs::exists(pathOf(root / "grown.~(1).dat")));

  // The record is the folder's own, so no mismatch with the listing can explain the refusal:
  // removeFile() must refuse it for being a folder.
  const DeleteResult aFolder = folder.removeFile("folder", listedIn(root.path(), "folder"));
  EXPECT_EQ(aFolder.outcome, DeleteOutcome::Failed);
  EXPECT_TRUE(fs::exists(pathOf(root / "folder")));
  EXPECT_EQ(folder.removeFile("folder:stream", old).outcome, DeleteOutcome::Failed)
      << "a stream of a file is no file name";
}

// Another program renames the held folder, as a user's file manager would:
// the folder is let go of nothing, and the handle knows it has moved.
TEST(FolderHandleWin32, AHeldFolderMayBeMovedByAnotherProgramAndKnowsIt) {
  Win32TempFolder root;
  fs::create_directories(pathOf(root / "History/sub"));
  fs::create_directory(pathOf(root / "Other"));
  std::optional<FolderHandle> history = openOrFail(root / "History");
  EXPECT_TRUE(history->isAt(root / "History"));
  EXPECT_FALSE(history->isAt(root / "Other"));
  // The rename runs in a separate process while this one keeps its handle open, so it succeeds
  // only if the way the folder is held lets others rename it.
  const auto moved =
      testing::runToEnd({QM_RENAME_PROGRAM, root / "History", root / "Moved"}, root / "move.txt");
  EXPECT_EQ(moved.status, 0u) << moved.output;
  EXPECT_TRUE(fs::exists(pathOf(root / "Moved/sub")));
  // The handle stays on the same folder through the rename. The old path now leads nowhere and the
  // new one to the held folder, so the two answers swap.
  EXPECT_FALSE(history->isAt(root / "History"));
  EXPECT_TRUE(history->isAt(root / "Moved"));
  fs::rename(pathOf(root / "Moved/sub"), pathOf(root / "Moved/renamed"));
  EXPECT_TRUE(fs::exists(pathOf(root / "Moved/renamed"))) << "what is in it stays the user's";
}

// Makes `path` a reparse point of a third party's `tag` (a folder when
// `folder`): false where the system cannot.
bool makeReparsePoint(const std::string& path, DWORD tag, bool folder) {
  if (folder) {
    fs::create_directory(pathOf(path));
  } else {
    makeFile(path, 5);
  }
  // Opening the reparse point itself keeps the system from following it, and backup semantics let
  // the same call open a folder.
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
  if (!file.valid()) return false;
  // A tag without Microsoft's bit (0x80000000) must come with a GUID, hence this form of the
  // buffer. With a data length of 0 nothing follows the header, so the header's size is the whole
  // input size given to DeviceIoControl.
  REPARSE_GUID_DATA_BUFFER reparse{};
  reparse.ReparseTag = tag;
  reparse.ReparseDataLength = 0;
  reparse.ReparseGuid = {
      0x6d1b8a0e, 0x5c8f, 0x4a51, {0x9e, 0x2b, 0x31, 0x7a, 0x4c, 0x08, 0x52, 0x11}};
  DWORD returned = 0;
  return ::DeviceIoControl(file.get(), FSCTL_SET_REPARSE_POINT, &reparse,
                           REPARSE_GUID_DATA_BUFFER_HEADER_SIZE, nullptr, 0, &returned,
                           nullptr) != 0;
}

// Only reparse points that stand for another name (links, junctions, mount
// points) are kept out of the walk and the deletion; others, as cloud
// placeholders and deduplicated files are, are the file or folder itself.
TEST(FolderHandleWin32, OnlyNameSurrogateReparsePointsAreRefused) {
  constexpr DWORD kPlaceholder = 0x0000BEEF;  // a third party's tag, no name surrogate
  // The bit 0x20000000 marks a name surrogate, and it is the only difference between the two tags.
  // Different answers for the two kinds can therefore come only from that bit.
  constexpr DWORD kLink = 0x2000BEEF;         // the same, a name surrogate
  Win32TempFolder root;
  if (!makeReparsePoint(root / "placeholder.~(1).dat", kPlaceholder, false) ||
      !makeReparsePoint(root / "link.~(1).dat", kLink, false) ||
      !makeReparsePoint(root / "cloud", kPlaceholder, true) ||
      !makeReparsePoint(root / "mounted", kLink, true)) {
    GTEST_SKIP() << "this system makes no reparse points (Wine)";
  }
  FolderHandle folder = openOrFail(root.path());
  const auto entries = entriesOf(folder);
  ASSERT_EQ(entries.size(), 4u);
  // Indexes follow the sorted names. "mounted" is a directory on disk, yet it is listed as no
  // folder because its tag is a name surrogate; "cloud", a directory too, stays a folder.
  EXPECT_TRUE(entries[0].isFolder) << entries[0].name;   // cloud
  EXPECT_FALSE(entries[1].isFolder) << entries[1].name;  // link.~(1).dat
  EXPECT_FALSE(entries[2].isFolder) << entries[2].name;  // mounted
  EXPECT_FALSE(entries[3].isFolder) << entries[3].name;  // placeholder.~(1).dat

  Outcome outcome = Outcome::Unreadable;
  EXPECT_TRUE(folder.openSubFolder("cloud", identityAt(root / "cloud"), true, outcome));
  EXPECT_FALSE(folder.openSubFolder("mounted", identityAt(root / "mounted"), true, outcome));
  EXPECT_EQ(outcome, Outcome::Replaced);

  // Builds the record from the listing above, so the calls below compare what readEntries()
  // reported with what the file itself reports.
  const auto listed = [&](std::size_t index) {
    return ListedFile{entries[index].identity, entries[index].size, entries[index].modified};
  };
  EXPECT_TRUE(folder.holdsListedFile("placeholder.~(1).dat", listed(3)));
  EXPECT_FALSE(folder.holdsListedFile("link.~(1).dat", listed(1)));
  EXPECT_EQ(folder.removeFile("placeholder.~(1).dat", listed(3)).outcome, DeleteOutcome::Done);
  // The outcome is Failed with a reason, not Changed: the link is still what was listed, and it is
  // refused for its kind.
  const DeleteResult link = folder.removeFile("link.~(1).dat", listed(1));
  EXPECT_EQ(link.outcome, DeleteOutcome::Failed);
  EXPECT_EQ(link.errorText, "it is a symbolic link or junction");
}

}  // namespace
}  // namespace qm::platform
