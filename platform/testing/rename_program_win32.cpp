// A program of its own that renames a file or folder, as a user's file
// manager would while Quillmark holds it: `rename_program FROM TO` (UTF-8
// arguments, wide calls). Status 0 when renamed, else the Win32 error.
#include <windows.h>

#include <shellapi.h>

int main() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr || count != 3) return ERROR_BAD_ARGUMENTS;
  if (::MoveFileExW(arguments[1], arguments[2], 0)) return 0;
  return static_cast<int>(::GetLastError());
}
