// Runs a Windows program to its end for a test, with its standard output and
// error in one file (text mode, as a console's: lines end in CR LF). The
// child inherits the test's environment.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform::testing {

struct Finished {
  DWORD status = 0;
  std::string output;  // stdout and stderr
};

// REQUIRES: `outputPath` may be created. Arguments are quoted as given
// (none may hold a double quote).
inline Finished runToEnd(const std::vector<std::string>& commandLine, const std::string& outputPath) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  UniqueHandle output(::CreateFileW(toWide(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inherited, CREATE_ALWAYS, 0, nullptr));
  Finished finished{~DWORD{0}, ""};
  if (!output.valid()) return finished;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = output.get();
  startup.hStdOutput = output.get();
  std::wstring line;
  for (const std::string& argument : commandLine) {
    if (!line.empty()) line += L' ';
    line += L"\"" + toWide(argument) + L"\"";
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return finished;
  }
  const UniqueHandle processHandle(process.hProcess);
  const UniqueHandle threadHandle(process.hThread);
  if (::WaitForSingleObject(process.hProcess, 60'000) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(process.hProcess, &finished.status);
  }
  output.reset();
  std::ifstream in(toWide(outputPath).c_str(), std::ios::binary);
  finished.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return finished;
}

}  // namespace qm::platform::testing
