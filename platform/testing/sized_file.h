// For tests: a file of a given size whose bytes are never written, so that a
// test can hold a file of several gigabytes on a small disk.
//
// On Windows the size is set with SetEndOfFile itself: the MinGW C runtime's
// ftruncate64, under std::filesystem::resize_file, refuses any size above the
// volume's free space ("File too large"), sparse or not.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qm::platform::testing {

// Creates `path` (or empties an existing file) and sets its size to `bytes`.
inline void makeSizedFile(const std::filesystem::path& path, std::uintmax_t bytes) {
#ifdef _WIN32
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "cannot create " + path.string());
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(bytes);
  const bool sized = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  if (!sized)
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "cannot size " + path.string());
#else
  std::ofstream(path, std::ios::binary).close();
  std::filesystem::resize_file(path, bytes);
#endif
}

}  // namespace qm::platform::testing
