// The recycle bin on real folders, under Wine in CI. Wine 8 has the shell's
// file operation object without its operations: there a file to recycle
// must stay where it is, with the cause; only Windows itself recycles it.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/testing/temp_folder_win32.h"
#include "platform/trash.h"
#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

using testing::Win32TempFolder;
namespace fs = std::filesystem;

fs::path pathOf(const std::string& utf8) { return fs::path(toWide(utf8)); }

void makeFile(const std::string& path, const std::string& content) {
  std::ofstream(pathOf(path), std::ios::binary) << content;
}

UniqueHandle openFolder(const std::string& path) {
  return UniqueHandle(::CreateFileW(toWide(path).c_str(),
                                    FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

FileIdentity identityAt(const std::string& path) {
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_TRUE(file.valid() && ::GetFileInformationByHandle(file.get(), &information)) << path;
  return {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::string messageOf(const Result<TrashOutcome>& result) {
  if (!result) return result.error().message;
  return result.value() == TrashOutcome::Moved ? "(moved)" : "(gone)";
}

bool underWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(TrashWin32, OnlyTheFileThatWasListedReachesTheRecycleBin) {
  Win32TempFolder root;
  makeFile(root / "gone.dat", "gone");
  makeFile(root / "swapped.dat", "listed");
  fs::create_directory(pathOf(root / "folder"));
  const FileIdentity gone = identityAt(root / "gone.dat");
  const FileIdentity swapped = identityAt(root / "swapped.dat");
  fs::remove(pathOf(root / "gone.dat"));
  // Made while the listed one still exists, so it cannot reuse its number.
  makeFile(root / "swapped.new", "other");
  fs::rename(pathOf(root / "swapped.new"), pathOf(root / "swapped.dat"));
  const UniqueHandle folder = openFolder(root.path());
  ASSERT_TRUE(folder.valid());

  EXPECT_EQ(messageOf(moveToTrash(folder.get(), "gone.dat", gone, {})), "(gone)");
  EXPECT_EQ(messageOf(moveToTrash(folder.get(), "swapped.dat", swapped, {})),
            "it is no longer the file that was listed");
  EXPECT_TRUE(fs::exists(pathOf(root / "swapped.dat")));
  EXPECT_FALSE(moveToTrash(folder.get(), "folder", identityAt(root / "folder"), {}).ok());
  EXPECT_TRUE(fs::is_directory(pathOf(root / "folder")));
  EXPECT_FALSE(moveToTrash(folder.get(), "swapped.dat:stream", swapped, {}).ok())
      << "a stream of a file is no file name";
}

// What the recycle bin does with a listed file, from a thread in either COM
// apartment (the shell's operation needs a single-threaded one).
void expectRecycledOrKept(const std::string& name, COINIT apartment) {
  Win32TempFolder root;
  makeFile(root / name, "listed");
  const FileIdentity listed = identityAt(root / name);
  const UniqueHandle folder = openFolder(root.path());
  ASSERT_TRUE(folder.valid());
  std::string message;
  std::thread([&] {
    const HRESULT initialised = ::CoInitializeEx(nullptr, apartment);
    message = messageOf(moveToTrash(folder.get(), name, listed, {}));
    if (SUCCEEDED(initialised)) ::CoUninitialize();
  }).join();
  if (underWine()) {
    // Past the shell's parsing of the file's path, at the operation Wine lacks.
    EXPECT_EQ(message, "the recycle bin cannot take it: " +
                           systemErrorText(static_cast<unsigned long>(E_NOTIMPL)));
    EXPECT_TRUE(fs::exists(pathOf(root / name))) << "never deleted for good instead";
  } else {
    EXPECT_EQ(message, "(moved)");
    EXPECT_FALSE(fs::exists(pathOf(root / name)));
  }
}

TEST(TrashWin32, RecyclesTheFileOrLeavesItWithTheCause) {
  expectRecycledOrKept("plan.~(3).dat", COINIT_APARTMENTTHREADED);
  expectRecycledOrKept("版本 ~(2).dat", COINIT_MULTITHREADED);
}

}  // namespace
}  // namespace qm::platform
