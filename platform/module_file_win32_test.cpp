/*
 * Checks installing, opening and cleaning up module files against a real folder on disk. The
 * fixture makes a new private folder for each test, and the tests change it through the module
 * functions. They then look at the outcome by other means: plain streams, a directory listing and
 * raw Win32 handles.
 */
#include "platform/module_file.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/testing/temp_folder_win32.h"
#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

// Copies the characters without a terminator, so "first" becomes exactly five bytes.
std::vector<std::byte> bytesOf(std::string_view text) {
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

std::string contentOf(const std::string& path) {
  // Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as empty
  // text, so a comparison with expected content still fails.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order; sorting lets the tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

class ModuleFileWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto base = openPrivateTemporaryBase({scratch.path()}, currentUser(),
                                         {"unavailable", "not private"}, [](const std::string&) {});
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // `directory` without checking it.
    ASSERT_TRUE(base.ok()) << base.error().message;
    auto opened = base->createChild("modules", currentUser(), {"unavailable", "not private"});
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    directory.emplace(std::move(*opened));
  }
  std::string pathOf(const std::string& name) const { return directory->path() + "\\" + name; }

  // Declared before `directory` and therefore destroyed after it: what that object holds is
  // released before the folder around it goes.
  platform::testing::Win32TempFolder scratch;
  std::optional<PrivateDirectory> directory;
};

TEST_F(ModuleFileWin32Test, WritesReplacesAndLeavesNoScratchFile) {
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("first")).ok());
  EXPECT_EQ(contentOf(pathOf("krnln.fnr")), "first");
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("second, longer")).ok());
  EXPECT_EQ(contentOf(pathOf("krnln.fnr")), "second, longer");
  // The whole listing is compared, so a temporary file left behind by either install would fail
  // here.
  EXPECT_EQ(namesIn(directory->path()), std::vector<std::string>{"krnln.fnr"});
}

// A running instance holds its modules open without delete sharing, as the
// loader holds a loaded DLL.
TEST_F(ModuleFileWin32Test, AModuleInUseIsKeptWhenIdenticalAndOtherwiseNamedAsInUse) {
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("running")).ok());
  // Sharing only reads lets the installer compare the bytes but refuses any open for writing or
  // deleting while this handle lives.
  UniqueHandle inUse(::CreateFileW(toWide(pathOf("krnln.fnr")).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse.valid());
  // The same bytes count as success, though the file could not be replaced at this moment.
  EXPECT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("running")).ok());
  const Status replaced = installModuleFile(*directory, "krnln.fnr", bytesOf("another version"));
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error().message,
            "in use by another running copy of the program that has a different version of it; "
            "close that copy first");
  // A refused install must leave the old content whole and no half-finished file beside it.
  EXPECT_EQ(contentOf(pathOf("krnln.fnr")), "running");
  EXPECT_EQ(namesIn(directory->path()), std::vector<std::string>{"krnln.fnr"});
}

// Between the check of its bytes and the load no one changes the file that
// was read: not by writing to it, nor by putting another under its name.
TEST_F(ModuleFileWin32Test, AnOpenModuleFileCannotBeWrittenOrReplaced) {
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("checked")).ok());
  auto opened = OpenModuleFile::open(*directory, "krnln.fnr");
  ASSERT_TRUE(opened);
  // This open shares everything itself, so its own share mode cannot be the reason it fails; the
  // handle inside `opened` is.
  const UniqueHandle writer(::CreateFileW(toWide(pathOf("krnln.fnr")).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid());
  EXPECT_FALSE(installModuleFile(*directory, "krnln.fnr", bytesOf("another")).ok());
  // Renaming needs delete access to the file, which the open module file does not share.
  EXPECT_FALSE(
      ::MoveFileExW(toWide(pathOf("krnln.fnr")).c_str(), toWide(pathOf("moved")).c_str(), 0));
  EXPECT_TRUE(OpenModuleFile::open(*directory, "krnln.fnr")) << "others may read it";
  std::string read;
  // The content may come in several pieces; appending them makes the check independent of how it
  // is divided.
  EXPECT_TRUE(opened->readAll([&](std::span<const std::byte> piece) {
    read.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  }));
  EXPECT_EQ(read, "checked");
}

TEST_F(ModuleFileWin32Test, RemovesOnlyTheScratchFilesOfEndedProcesses) {
  // Process IDs are multiples of four, and this one is far above any in use.
  const std::string ended = scratchFileName(0xFFFFFFF0u, 0);
  // Carries the ID of this running process, so the cleanup must keep it.
  const std::string mine = scratchFileName(::GetCurrentProcessId(), 7);
  for (const std::string& name : {ended, mine, std::string("krnln.fnr")}) {
    // The unnamed stream closes at the end of the statement, so no handle of the test stands in
    // the way of the removal.
    std::ofstream(pathOf(name)) << "x";
  }
  removeStaleScratchFiles(*directory);
  // The listing is sorted, so this also expects the scratch name to sort before "krnln.fnr".
  EXPECT_EQ(namesIn(directory->path()), (std::vector<std::string>{mine, "krnln.fnr"}));
}

}  // namespace
}  // namespace qm::platform
