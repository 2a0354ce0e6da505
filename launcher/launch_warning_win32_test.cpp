// A warning of the start as a Windows user sees it: quillmark.exe is a GUI
// program without standard error, so a per-user folder passed over is told
// in a message box, and the start goes on once it is answered. Needs the
// window tests' display (kernel/testing/wine_with_display.sh).
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/testing/child_process_win32.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace qm {
namespace {

struct FoundBox {
  HWND window = nullptr;
};

// A message box (dialog class) titled "Warning" on the desktop.
BOOL CALLBACK findWarningBox(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  wchar_t title[32] = {};
  ::GetClassNameW(window, className, std::size(className));
  ::GetWindowTextW(window, title, std::size(title));
  if (std::wstring(className) == L"#32770" && std::wstring(title) == L"Warning" &&
      ::IsWindowVisible(window)) {
    reinterpret_cast<FoundBox*>(found)->window = window;
    return FALSE;
  }
  return TRUE;
}

TEST(LaunchWarningWin32, APassedOverFolderIsToldInABoxAndTheStartGoesOn) {
  if (::GetEnvironmentVariableW(L"QM_TEST_DISPLAY", nullptr, 0) == 0)
    GTEST_SKIP() << "no desktop to show a box on (no X display for Wine)";
  platform::testing::Win32TempFolder scratch;
  // Not a folder where the per-user folder belongs: passed over.
  const std::string planted = scratch / "Quillmark";
  std::ofstream(platform::toWide(planted).c_str()) << "x";
  ASSERT_EQ(::_wputenv_s(L"LOCALAPPDATA", platform::toWide(scratch.path()).c_str()), 0);
  ASSERT_EQ(::_wputenv_s(L"QM_TEST_KERNEL_RECORD", platform::toWide(scratch / "record").c_str()),
            0);

  platform::testing::Finished finished;
  std::thread start([&] {
    finished = platform::testing::runToEnd({QM_TEST_SHIPPED_PROGRAM}, scratch / "output");
  });
  FoundBox box;
  for (int attempt = 0; attempt < 150 && box.window == nullptr; ++attempt) {
    ::Sleep(100);
    ::EnumWindows(findWarningBox, reinterpret_cast<LPARAM>(&box));
  }
  std::wstring text(512, L'\0');
  if (box.window != nullptr) {
    text.resize(static_cast<std::size_t>(::GetDlgItemTextW(box.window, 0xFFFF, text.data(), 512)));
    ::PostMessageW(box.window, WM_COMMAND, IDOK, 0);
  }
  start.join();
  ASSERT_NE(box.window, nullptr) << "no box titled Warning appeared";
  const std::string expected =
      "The per-user folder " + planted +
      " is passed over (not a directory); this start uses a new private folder.";
  EXPECT_EQ(platform::fromWide(text), expected);
  EXPECT_EQ(finished.status, 0u) << "the start went on";
  EXPECT_NE(finished.output.find("Warning: " + expected), std::string::npos) << finished.output;
}

}  // namespace
}  // namespace qm
