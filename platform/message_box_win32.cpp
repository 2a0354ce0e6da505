#include "platform/message_box.h"

#include <windows.h>

#include <cstdio>

#include "platform/wide_text_win32.h"

namespace qm::platform {

// A Windows session always has a desktop to show a message box on; there is
// no dialog tool to find.
DialogEnvironment DialogEnvironment::fromProcess() { return {true, ""}; }

std::optional<std::vector<std::string>> errorDialogCommand(const std::string&,
                                                           const DialogEnvironment&) {
  return std::nullopt;
}

void showErrorMessage(const std::string& message, const DialogEnvironment& environment) {
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  std::fflush(stderr);
  if (!environment.displayAvailable) return;
  ::MessageBoxW(nullptr, toWide(message).c_str(), L"Error",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void showWarningMessage(const std::string& message, const DialogEnvironment& environment) {
  std::fprintf(stderr, "Warning: %s\n", message.c_str());
  std::fflush(stderr);
  if (!environment.displayAvailable) return;
  ::MessageBoxW(nullptr, toWide(message).c_str(), L"Warning",
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace qm::platform
