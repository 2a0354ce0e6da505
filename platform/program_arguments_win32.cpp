/*
 * Both functions read the process's wide command line and convert each argument to UTF-8, so
 * `argc` and `argv` are ignored.
 */
#include "platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text_win32.h"

namespace qm::platform {

std::vector<std::string> programArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {};
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's name.
  for (int i = 1; i < count; ++i) arguments.push_back(fromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::vector<std::string> ownArguments() { return programArguments(0, nullptr); }

}  // namespace qm::platform
