#include "platform/module_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

std::wstring pathIn(const PrivateDirectory& directory, const std::string& name) {
  return toWide(directory.pathOf(name));
}

bool holdsExactly(const std::wstring& path, std::span<const std::byte> content) {
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0 ||
      ((std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow) !=
          content.size()) {
    return false;
  }
  std::vector<std::byte> chunk(64 * 1024);
  std::size_t compared = 0;
  while (compared < content.size()) {
    DWORD count = 0;
    if (!::ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr) ||
        count == 0 || count > content.size() - compared) {
      return false;
    }
    if (std::memcmp(chunk.data(), content.data() + compared, count) != 0) return false;
    compared += count;
  }
  return true;
}

// Call it right after the failed call, before another one changes the thread's last error.
Error lastFailure() { return Error{systemErrorText(::GetLastError())}; }

Status writeAll(HANDLE file, std::span<const std::byte> content) {
  while (!content.empty()) {
    // WriteFile takes a 32-bit count, so content goes in pieces of at most 1 GiB: 2.5 GiB needs at
    // least three calls.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD count = 0;
    if (!::WriteFile(file, content.data(), wanted, &count, nullptr)) return lastFailure();
    // A count of 0 would leave content unchanged and the loop endless, so it is reported as a full
    // disk.
    if (count == 0) return Error{systemErrorText(ERROR_DISK_FULL)};
    content = content.subspan(count);
  }
  return success();
}

// A fresh file in the directory, created exclusively so that it never takes
// over an existing file.
UniqueHandle createScratchFile(const PrivateDirectory& directory, std::wstring& scratchPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    scratchPath = pathIn(directory, scratchFileName(::GetCurrentProcessId(), counter++));
    // Sharing mode 0 keeps others from opening the file while it is being written.
    UniqueHandle file(::CreateFileW(scratchPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr));
    // Only a name already taken leads to the next serial; other failures end the loop at once.
    if (file.valid() || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return UniqueHandle();
}

bool processIsRunning(std::uint64_t process) {
  // Process IDs have 32 bits here; the cast below would cut 4294967300 to 4 and ask about a
  // different process.
  if (process > MAXDWORD) return false;
  UniqueHandle handle(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process)));
  // A process we may not look at is somebody's, and may be running.
  if (!handle.valid()) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD exitCode = 0;
  // A process that has ended can still be opened while somebody holds a handle to it, so the exit
  // code decides.
  return ::GetExitCodeProcess(handle.get(), &exitCode) && exitCode == STILL_ACTIVE;
}

}  // namespace

Status installModuleFile(const PrivateDirectory& directory, const std::string& name,
                         std::span<const std::byte> content) {
  const std::wstring target = pathIn(directory, name);
  if (holdsExactly(target, content)) return success();
  std::wstring scratchPath;
  UniqueHandle scratch = createScratchFile(directory, scratchPath);
  if (!scratch.valid()) return lastFailure();
  Status written = writeAll(scratch.get(), content);
  // CloseHandle is where some file systems report that the data did not fit.
  if (!::CloseHandle(scratch.release()) && written) written = lastFailure();
  // The scratch file has to be closed by now: its handle shares nothing and would make the move
  // fail.
  if (written && !::MoveFileExW(scratchPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = ::GetLastError();
    written = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                  ? Error{"in use by another running copy of the program that has a different "
                          "version of it; close that copy first"}
                  : Error{systemErrorText(error)};
  }
  if (!written) ::DeleteFileW(scratchPath.c_str());
  return written;
}

std::optional<OpenModuleFile> OpenModuleFile::open(const PrivateDirectory& directory,
                                                   const std::string& name) {
  // Only reading is shared: from its check until the loader has mapped it,
  // no one writes to the file, renames it or deletes it (the load goes by
  // the path of this open file).
  UniqueHandle file(::CreateFileW(pathIn(directory, name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0) {
    return std::nullopt;
  }
  const std::uint64_t size =
      (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  return OpenModuleFile(std::move(file), size);
}

bool OpenModuleFile::readAll(const std::function<void(std::span<const std::byte>)>& consume) const {
  std::vector<std::byte> piece(64 * 1024);
  std::uint64_t done = 0;
  for (;;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    at.OffsetHigh = static_cast<DWORD>(done >> 32);
    DWORD count = 0;
    if (!::ReadFile(file_.get(), piece.data(), static_cast<DWORD>(piece.size()), &count, &at)) {
      return ::GetLastError() == ERROR_HANDLE_EOF && done == size_;
    }
    if (count == 0) return done == size_;
    if (count > size_ - done) return false;
    consume(std::span(piece).first(count));
    done += count;
  }
}

void removeStaleScratchFiles(const PrivateDirectory& directory) {
  WIN32_FIND_DATAW entry{};
  const std::wstring pattern = pathIn(directory, ".qm-unpack-*");
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  // Names are collected during the search and deleted only after it is closed.
  std::vector<std::string> stale;
  do {
    const std::string name = fromWide(entry.cFileName);
    const auto owner = scratchFileOwner(name);
    // A name that matches the pattern but holds no process ID, such as ".qm-unpack-x-1", is left
    // alone.
    if (owner && !processIsRunning(*owner)) stale.push_back(name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  for (const std::string& name : stale) ::DeleteFileW(pathIn(directory, name).c_str());
}

}  // namespace qm::platform
