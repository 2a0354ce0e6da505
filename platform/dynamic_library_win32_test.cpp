/*
 * Loads sample libraries from temporary folders through a held folder handle and compares the
 * outcome with the Windows loader's own view: which entries are refused, where a bare name is
 * searched for, and which modules stay mapped once their DynamicLibrary is gone. The search
 * setting and pinned modules belong to the process, so they outlast the test that made them.
 */
#include "platform/dynamic_library.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/temp_folder_win32.h"
#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

UniqueHandle openFolder(const std::string& path) {
  // CreateFileW opens a folder only with backup semantics. Without delete sharing, the folder
  // cannot be renamed or removed while this handle is open.
  return UniqueHandle(::CreateFileW(toWide(path).c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

int sampleValue(const DynamicLibrary& library) {
  // The values expected in these tests are positive, so -1 for a missing symbol cannot pass for
  // one of them.
  const auto value = reinterpret_cast<int (*)()>(library.find("qm_sample_value"));
  return value != nullptr ? value() : -1;
}

TEST(DynamicLibraryWin32, LoadsFromTheHeldFolderAndRefusesWhatIsNotAFile) {
  platform::testing::Win32TempFolder scratch;
  fs::copy_file(QM_SAMPLE_LIBRARY_1, scratch / "sample.dll");
  fs::create_directory(scratch / "folder.dll");
  const UniqueHandle folder = openFolder(scratch.path());
  ASSERT_TRUE(folder.valid());

  auto library = DynamicLibrary::loadFromFolder(folder.get(), "sample.dll");
  ASSERT_TRUE(library.ok()) << library.error().message;
  EXPECT_EQ(sampleValue(*library), 1);
  EXPECT_EQ(library->find("no_such_symbol"), nullptr);

  const auto notAFile = DynamicLibrary::loadFromFolder(folder.get(), "folder.dll");
  ASSERT_FALSE(notAFile.ok());
  EXPECT_EQ(notAFile.error().message, "not a regular file");
  const auto missing = DynamicLibrary::loadFromFolder(folder.get(), "missing.dll");
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().message.empty());
  EXPECT_FALSE(isOutOfMemory(missing.error()));
}

// The file the loader maps is the file checked: while another program has
// it open for writing it is not loaded at all.
TEST(DynamicLibraryWin32, AFileOpenForWritingIsNotLoaded) {
  platform::testing::Win32TempFolder scratch;
  fs::copy_file(QM_SAMPLE_LIBRARY_1, scratch / "sample.dll");
  const UniqueHandle folder = openFolder(scratch.path());
  {
    // The writer shares reading, writing and deleting, so its own share mode is not what refuses
    // the load.
    const UniqueHandle writer(::CreateFileW(toWide(scratch / "sample.dll").c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer.valid());
    const auto refused = DynamicLibrary::loadFromFolder(folder.get(), "sample.dll");
    EXPECT_FALSE(refused.ok());
  }
  // The writer was closed at the end of the block; the same load now succeeds, so its open handle
  // was the only obstacle.
  auto library = DynamicLibrary::loadFromFolder(folder.get(), "sample.dll");
  ASSERT_TRUE(library.ok()) << library.error().message;
  EXPECT_EQ(sampleValue(*library), 1);
}

// Loaded by its name alone, a library comes from the system's folder only,
// never from the current folder.
TEST(DynamicLibraryWin32, ANameAloneIsLookedForInTheSystemFolderOnly) {
  platform::testing::Win32TempFolder scratch;
  // Two copies are needed: a module that is already loaded is found again by its bare name without
  // any search, so before.dll could not show the effect of the restriction.
  fs::copy_file(QM_SAMPLE_LIBRARY_1, scratch / "before.dll");
  fs::copy_file(QM_SAMPLE_LIBRARY_1, scratch / "after.dll");
  ASSERT_TRUE(::SetCurrentDirectoryW(toWide(scratch.path()).c_str()));
  HMODULE before = ::LoadLibraryW(L"before.dll");
  EXPECT_NE(before, nullptr) << "the current folder is searched by default";
  // Cannot be undone in this process. Loads through DynamicLibrary are unaffected, as they pass a
  // full path and their own search flags.
  restrictLibrarySearchToSystem();
  EXPECT_EQ(::LoadLibraryW(L"after.dll"), nullptr);
  EXPECT_NE(::LoadLibraryW(L"kernel32.dll"), nullptr);
  // A mapped library file cannot be deleted, nor a process's current folder removed, so both are
  // let go while scratch still exists.
  if (before != nullptr) ::FreeLibrary(before);
  ::SetCurrentDirectoryW(L"C:\\");
}

// What the POSIX build gets from -z nodelete: once kept, nothing unloads it.
TEST(DynamicLibraryWin32, AKeptLibraryIsPinned) {
  platform::testing::Win32TempFolder scratch;
  fs::copy_file(QM_SAMPLE_LIBRARY_2, scratch / "kept.dll");
  fs::copy_file(QM_SAMPLE_LIBRARY_1, scratch / "dropped.dll");
  const UniqueHandle folder = openFolder(scratch.path());
  const std::wstring keptPath = toWide(scratch / "kept.dll");
  const std::wstring droppedPath = toWide(scratch / "dropped.dll");
  {
    auto kept = DynamicLibrary::loadFromFolder(folder.get(), "kept.dll");
    // The control case: without keepLoaded(), the end of the block runs FreeLibrary and the module
    // must disappear.
    auto dropped = DynamicLibrary::loadFromFolder(folder.get(), "dropped.dll");
    ASSERT_TRUE(kept.ok() && dropped.ok());
    kept->keepLoaded();
  }
  EXPECT_EQ(::GetModuleHandleW(droppedPath.c_str()), nullptr);
  // GetModuleHandleW adds no reference. The FreeLibrary that follows therefore gives back the one
  // unload() left in place, which would unmap the module if it were not pinned.
  const HMODULE module = ::GetModuleHandleW(keptPath.c_str());
  ASSERT_NE(module, nullptr);
  ::FreeLibrary(module);
  EXPECT_EQ(::GetModuleHandleW(keptPath.c_str()), module);
}

// A module linked to stay loaded pins itself: closing it leaves it mapped.
TEST(DynamicLibraryWin32, AModuleLinkedToStayLoadedStays) {
  platform::testing::Win32TempFolder scratch;
  fs::copy_file(QM_STAYING_LIBRARY, scratch / "staying.dll");
  const UniqueHandle folder = openFolder(scratch.path());
  {
    // keepLoaded() is not called, so the destructor does run FreeLibrary; only the way the module
    // was linked can keep it mapped afterwards.
    auto library = DynamicLibrary::loadFromFolder(folder.get(), "staying.dll");
    ASSERT_TRUE(library.ok()) << library.error().message;
    EXPECT_EQ(sampleValue(*library), 3);
  }
  EXPECT_NE(::GetModuleHandleW(toWide(scratch / "staying.dll").c_str()), nullptr);
}

}  // namespace
}  // namespace qm::platform
