// Runs a Windows program to its end for a test, with its standard output and
// error in one file (text mode, as a console's: lines end in CR LF). The
// child inherits the test's environment and no handle but its standard ones.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform::testing {

struct Finished {
  DWORD status = 0;
  std::string output;  // stdout and stderr
};

// A program that has not ended by then is ended by the test, and its run
// fails: well within the time the test runner gives a whole test.
inline constexpr DWORD kChildTimeoutMs = 20'000;

// REQUIRES: `outputPath` may be created. Arguments are quoted as given
// (none may hold a double quote). The status is ~0 when the program could
// not be started or had to be ended.
inline Finished runToEnd(const std::vector<std::string>& commandLine,
                         const std::string& outputPath) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  UniqueHandle output(::CreateFileW(toWide(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inherited, CREATE_ALWAYS, 0, nullptr));
  const UniqueHandle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherited, OPEN_EXISTING, 0, nullptr));
  Finished finished{~DWORD{0}, ""};
  if (!output.valid() || !input.valid()) return finished;

  // Only these two handles pass to the child, whatever else of the test is
  // inheritable: what the child hands on to processes that outlive it
  // (Wine's own background processes among them) is nothing of the test's.
  HANDLE passed[] = {input.get(), output.get()};
  SIZE_T attributesSize = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
  std::vector<char> attributesMemory(attributesSize);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesMemory.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attributesSize)) return finished;
  struct AttributesEnd {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~AttributesEnd() { ::DeleteProcThreadAttributeList(list); }
  } attributesEnd{attributes};
  if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, passed,
                                   sizeof passed, nullptr, nullptr)) {
    return finished;
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdError = output.get();
  startup.StartupInfo.hStdOutput = output.get();
  startup.lpAttributeList = attributes;
  std::wstring line;
  for (const std::string& argument : commandLine) {
    if (!line.empty()) line += L' ';
    line += L"\"" + toWide(argument) + L"\"";
  }
  // A console program gets no console window (nor, under Wine, a console
  // process): its output goes to the file.
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup.StartupInfo, &process)) {
    return finished;
  }
  const UniqueHandle processHandle(process.hProcess);
  const UniqueHandle threadHandle(process.hThread);
  if (::WaitForSingleObject(process.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(process.hProcess, &finished.status);
  } else {
    ::TerminateProcess(process.hProcess, ~0U);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  output.reset();
  std::ifstream in(toWide(outputPath).c_str(), std::ios::binary);
  finished.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return finished;
}

}  // namespace qm::platform::testing
