/*
 * Reads a file on disk at given offsets through a Windows handle. openInputFile() refuses folders
 * and devices after opening, by asking the handle what it is, then gives the handle to the reader.
 */
#include "platform/input_file.h"

#include <windows.h>

#include <algorithm>

#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

class Win32InputFile final : public InputFile {
 public:
  explicit Win32InputFile(UniqueHandle file) : file_(std::move(file)) {}

  std::optional<std::uint64_t> length() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  bool readAt(std::uint64_t offset, std::span<std::byte> destination) override {
    while (!destination.empty()) {
      OVERLAPPED at{};
      // ReadFile takes the offset in two halves: 5 GiB is 0x140000000, so the high half is 1 and
      // the low half 0x40000000.
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      // ReadFile counts in 32 bits, so a larger destination is read in pieces of at most 1 GiB.
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(destination.size(), 1u << 30));
      DWORD count = 0;
      // Reading at the end of the file fails or gives no bytes; either way the destination was not
      // filled.
      if (!::ReadFile(file_.get(), destination.data(), wanted, &count, &at) || count == 0) {
        return false;
      }
      destination = destination.subspan(count);
      offset += count;
    }
    return true;
  }

 private:
  UniqueHandle file_;
};

}  // namespace

Result<std::unique_ptr<InputFile>> openInputFile(const std::string& path) {
  // Backup semantics let a folder open too, so that it is refused as what it
  // is rather than with "Access is denied".
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return Error{systemErrorText(::GetLastError())};
  BY_HANDLE_FILE_INFORMATION information{};
  // The type is asked first, because a device such as NUL can open successfully and is told apart
  // only by not being a disk file.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error{"not a regular file"};
  }
  return std::unique_ptr<InputFile>(std::make_unique<Win32InputFile>(std::move(file)));
}

}  // namespace qm::platform
