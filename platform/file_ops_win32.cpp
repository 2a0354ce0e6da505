#include <windows.h>
#include <winternl.h>

#include <utility>

#include "platform/file_ops.h"
#include "platform/handle_files_win32.h"
#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

DeleteResult refused(std::string why) { return {DeleteOutcome::Failed, std::move(why)}; }

// What is at path, the link itself for a symbolic link or junction; a file
// is anything but a real folder. The attributes by path tell no reparse
// tag.
bool fileStatus(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return ::GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &data) &&
         !isRealFolder(data.dwFileAttributes, kUnknownReparseTag);
}

// Opened for deletion, the link itself for a link; a real folder is refused.
DeleteResult deleteOpened(UniqueHandle file, DWORD error) {
  if (!file.valid()) return deleteFailure(error);
  FileIdentity identity;
  DWORD attributes = 0;
  if (!describeOpen(file.get(), identity, attributes)) return deleteFailure(::GetLastError());
  if (isRealFolder(attributes, reparseTagOf(file.get(), attributes)))
    return refused("it is a folder");
  return deleteOpenFile(file.get());
}

}  // namespace

bool fileExists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return fileStatus(path, data);
}

std::int64_t fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!fileStatus(path, data)) return -1;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0x40000000 make 5,368,709,120 bytes.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

DeleteResult deleteFile(const std::string& path) {
  UniqueHandle file(
      ::CreateFileW(toWide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const DWORD error = file.valid() ? ERROR_SUCCESS : ::GetLastError();
  return deleteOpened(std::move(file), error);
}

}  // namespace qm::platform
