// The shipped executable as a Windows user starts it: a separate process,
// unpacking into %LOCALAPPDATA%, with its payload appended by quillmark-pack
// at build time.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/native_types.h"
#include "platform/testing/child_process_win32.h"
#include "platform/testing/temp_folder_win32.h"
#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using platform::testing::Finished;

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedProgramWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child inherits the environment: its per-user folder is ours.
    ASSERT_EQ(::_wputenv_s(L"LOCALAPPDATA", platform::toWide(scratch.path()).c_str()), 0);
    ASSERT_EQ(::_wputenv_s(L"QM_TEST_KERNEL_RECORD", platform::toWide(scratch / "record").c_str()),
              0);
  }

  Finished run(const std::string& program) {
    return platform::testing::runToEnd({program}, scratch / ("output-" + std::to_string(runs++)));
  }

  std::vector<std::string> unpackedFolders() const {
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(scratch / "Quillmark")) {
      folders.push_back(entry.path().string());
    }
    return folders;
  }

  platform::testing::Win32TempFolder scratch;
  int runs = 0;
};

TEST_F(ShippedProgramWin32Test, UnpacksIntoLocalAppDataAndHandsTheKernelItsImage) {
  const Finished first = run(QM_TEST_SHIPPED_PROGRAM);
  EXPECT_EQ(first.status, 0u);
  EXPECT_EQ(first.output, "");
  // The kernel entry got the address of the executable's qm_image section.
  EXPECT_EQ(contentOf(scratch / "record"), "quillmark test image");

  const auto folders = unpackedFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(fs::path(folders[0]).filename().string().substr(0, 3), "E_N");
  EXPECT_TRUE(fs::is_regular_file(folders[0] + "\\krnln.fnr"));
  EXPECT_TRUE(fs::is_regular_file(folders[0] + "\\EThread.qml"));

  // A second start finds everything in place.
  fs::remove(scratch / "record");
  const Finished again = run(QM_TEST_SHIPPED_PROGRAM);
  EXPECT_EQ(again.status, 0u);
  EXPECT_EQ(again.output, "");
  EXPECT_EQ(contentOf(scratch / "record"), "quillmark test image");
}

// Another copy of the program, of another version, has its kernel loaded:
// the loader holds the file without delete sharing.
TEST_F(ShippedProgramWin32Test, AKernelInUseByAnotherVersionEndsTheStartWithTheCause) {
  ASSERT_EQ(run(QM_TEST_SHIPPED_PROGRAM).status, 0u);
  const std::string kernel = unpackedFolders().at(0) + "\\krnln.fnr";
  std::ofstream(kernel, std::ios::binary | std::ios::trunc) << "another version";
  const UniqueHandle inUse(::CreateFileW(platform::toWide(kernel).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse.valid());

  const Finished refused = run(QM_TEST_SHIPPED_PROGRAM);
  EXPECT_EQ(refused.status, 1u);
  EXPECT_EQ(refused.output,
            "Error: Can't write the module file! (" + kernel +
                ": in use by another running copy of the program that has a different version of "
                "it; close that copy first)\r\n");
  EXPECT_EQ(contentOf(kernel), "another version");
}

// quillmark.exe carries the Windows runtime: it unpacks its four modules and
// the kernel starts; where there is no desktop (the tests run without a
// display) the kernel says that it cannot make the window, and ends.
TEST_F(ShippedProgramWin32Test, TheProgramUnpacksItsRuntimeAndTheKernelStarts) {
  const Finished finished = run(QM_PROGRAM);
  EXPECT_EQ(finished.status, 1u);
  EXPECT_EQ(finished.output.rfind("Quillmark: The window could not be created: ", 0), 0u)
      << finished.output;
  const auto folders = unpackedFolders();
  ASSERT_EQ(folders.size(), 1u);
  for (const char* module : {"krnln.fnr", "edroptarget.qml", "EThread.qml", "iext.qml"})
    EXPECT_TRUE(fs::is_regular_file(folders[0] + "\\" + module)) << module;
}

}  // namespace
}  // namespace qm
