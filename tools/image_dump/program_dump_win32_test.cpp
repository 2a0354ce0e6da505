// quillmark-image.exe on the cross-built program, as a Windows user runs it,
// from a folder whose name the ANSI code page cannot hold.
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/testing/child_process_win32.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace qm {
namespace {

TEST(ProgramDumpWin32, PrintsTheImageOfTheProgramUnderAChineseFolderName) {
  platform::testing::Win32TempFolder scratch;
  const std::string folder = scratch / "\xE6\xB5\x8B\xE8\xAF\x95";  // 测试
  ASSERT_TRUE(::CreateDirectoryW(platform::toWide(folder).c_str(), nullptr));
  const std::string program = folder + "\\quillmark.exe";
  ASSERT_TRUE(
      ::CopyFileW(platform::toWide(QM_PROGRAM).c_str(), platform::toWide(program).c_str(), TRUE));

  const auto finished = platform::testing::runToEnd({QM_IMAGE_TOOL, program}, scratch / "output");
  EXPECT_EQ(finished.status, 0u) << finished.output;
  EXPECT_TRUE(finished.output.starts_with("Image: 0x4000 bytes, 8-byte fields\r\n"))
      << finished.output;
}

}  // namespace
}  // namespace qm
