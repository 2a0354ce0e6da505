/*
 * Opens names relative to a folder handle, reads what an open handle says about itself, and
 * deletes through a handle. Because everything after the open works on the handle, a rename in
 * between cannot redirect it to another file. Attributes from describeOpen() go to reparseTagOf(),
 * and both values then decide whether something is a link or a real folder.
 */
#include "platform/handle_files_win32.h"

#include <winternl.h>

#include <limits>
#include <string>

#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

// FileDispositionInfoEx (Windows 10 1607 and later), which MinGW's headers
// declare only for a version number no build can name.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

}  // namespace

UniqueHandle openInFolder(HANDLE folder, std::string_view name, ACCESS_MASK access,
                          unsigned long options, DWORD& error) {
  // "." is the folder itself: the system's relative open takes it as the
  // empty name.
  std::wstring wide = name == "." ? std::wstring() : toWide(name);
  // UNICODE_STRING counts bytes in 16 bits. A name of 32767 characters takes 65534 bytes and fits;
  // one of 32768 would take 65536, which the cast below would turn into 0, the empty name that
  // means the folder itself.
  if ((wide.empty() && name != ".") || wide.find_first_of(L"\\/:") != std::wstring::npos ||
      wide.size() * sizeof(wchar_t) > std::numeric_limits<USHORT>::max()) {
    error = ERROR_INVALID_NAME;
    return UniqueHandle();
  }
  UNICODE_STRING unicodeName;
  // The buffer is borrowed, so `wide` must live until NtCreateFile returns. The length leaves out
  // the terminator.
  unicodeName.Buffer = wide.data();
  unicodeName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  unicodeName.MaximumLength = unicodeName.Length;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = folder;
  attributes.ObjectName = &unicodeName;
  // Names compare as the Win32 calls compare them.
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  IO_STATUS_BLOCK status{};
  HANDLE opened = nullptr;
  // Synchronous I/O requires SYNCHRONIZE access, so it is added to whatever the caller asks for.
  // FILE_OPEN opens only what exists and creates nothing.
  const NTSTATUS result = ::NtCreateFile(
      &opened, access | SYNCHRONIZE, &attributes, &status, nullptr, 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
      options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
  if (result < 0) {
    error = ::RtlNtStatusToDosError(result);
    return UniqueHandle();
  }
  error = ERROR_SUCCESS;
  return UniqueHandle(opened);
}

bool describeOpen(HANDLE handle, FileIdentity& identity, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return false;
  identity = {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  attributes = information.dwFileAttributes;
  return true;
}

DWORD reparseTagOf(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
    return kUnknownReparseTag;
  return tag.ReparseTag;
}

bool isNameSurrogate(DWORD attributes, DWORD reparseTag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparseTag);
}

bool isRealFolder(DWORD attributes, DWORD reparseTag) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !isNameSurrogate(attributes, reparseTag);
}

// A name that is no longer there counts as Gone, so a file that vanished first is not reported as
// an error.
DeleteResult deleteFailure(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    return {DeleteOutcome::Gone, {}};
  }
  return {DeleteOutcome::Failed, systemErrorText(error)};
}

DeleteResult deleteOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO_EX posix{};
  posix.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  if (::SetFileInformationByHandle(file, kDispositionInfoEx, &posix, sizeof posix)) {
    return {DeleteOutcome::Done, {}};
  }
  // Reached when the first request is refused, for whatever reason. The error reported is then the
  // one from this second attempt.
  FILE_DISPOSITION_INFO classic{};
  classic.DeleteFile = TRUE;
  if (::SetFileInformationByHandle(file, FileDispositionInfo, &classic, sizeof classic)) {
    return {DeleteOutcome::Done, {}};
  }
  return deleteFailure(::GetLastError());
}

}  // namespace qm::platform
