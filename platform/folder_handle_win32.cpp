#include <windows.h>
#include <winternl.h>

#include <bit>
#include <utility>

#include "platform/folder_handle.h"
#include "platform/handle_files_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

FolderHandle::OpenOutcome outcomeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FolderHandle::OpenOutcome::Missing;
    case ERROR_DIRECTORY:  // a file where the folder was
      return FolderHandle::OpenOutcome::Replaced;
    default:
      return FolderHandle::OpenOutcome::Unreadable;
  }
}

HANDLE nativeOf(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

bool isDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

// The folder at path, links followed. `share` says what others may do with
// it meanwhile.
UniqueHandle openFollowing(const std::string& path, DWORD access, DWORD share) {
  return UniqueHandle(::CreateFileW(toWide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

std::optional<FolderHandle> FolderHandle::open(const std::string& path, OpenOutcome& outcome) {
  // Held with delete sharing, as on Linux: while a run holds it, others may
  // still rename or move the folder (a stick can be ejected); a deletion
  // asks isAt() first and finds out.
  UniqueHandle folder = openFollowing(
      path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!folder.valid()) {
    outcome = outcomeOf(::GetLastError());
    return std::nullopt;
  }
  FileIdentity identity;
  DWORD attributes = 0;
  if (!describeOpen(folder.get(), identity, attributes)) {
    outcome = outcomeOf(::GetLastError());
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    outcome = OpenOutcome::Replaced;
    return std::nullopt;
  }
  outcome = OpenOutcome::Opened;
  return FolderHandle(reinterpret_cast<std::intptr_t>(folder.release()), identity);
}

FolderHandle::~FolderHandle() {
  if (native_ != -1) ::CloseHandle(nativeOf(native_));
}

std::optional<FolderHandle> FolderHandle::openSubFolder(std::string_view name,
                                                        const FileIdentity& listed,
                                                        bool forListing,
                                                        OpenOutcome& outcome) const {
  DWORD error = ERROR_SUCCESS;
  UniqueHandle folder = openInFolder(
      nativeOf(native_), name, (forListing ? FILE_LIST_DIRECTORY : FILE_TRAVERSE) | FILE_READ_ATTRIBUTES,
      FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
  if (!folder.valid()) {
    outcome = outcomeOf(error);
    return std::nullopt;
  }
  FileIdentity identity;
  DWORD attributes = 0;
  if (!describeOpen(folder.get(), identity, attributes)) {
    outcome = outcomeOf(::GetLastError());
    return std::nullopt;
  }
  // A link or junction where the folder was is not the folder that was listed.
  if (!isRealFolder(attributes, reparseTagOf(folder.get(), attributes)) || identity != listed) {
    outcome = OpenOutcome::Replaced;
    return std::nullopt;
  }
  outcome = OpenOutcome::Opened;
  return FolderHandle(reinterpret_cast<std::intptr_t>(folder.release()), identity);
}

bool FolderHandle::readEntries(std::vector<FolderEntry>& entries) {
  // One call lists many entries with their names, attributes, sizes and
  // file numbers; the folder's volume is theirs.
  std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
  const DWORD bufferBytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
  while (true) {
    if (!::GetFileInformationByHandleEx(nativeOf(native_), FileIdBothDirectoryInfo, buffer.data(),
                                        bufferBytes)) {
      return ::GetLastError() == ERROR_NO_MORE_FILES;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    std::size_t offset = 0;
    while (true) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (!isDotEntry(name)) {
        // A reparse point's entry holds its tag where extended attributes'
        // size would be.
        entries.push_back({fileNameFromWide(name), isRealFolder(entry->FileAttributes, entry->EaSize),
                           FileIdentity{identity_.device,
                                        static_cast<std::uint64_t>(entry->FileId.QuadPart)},
                           static_cast<std::int64_t>(entry->EndOfFile.QuadPart)});
      }
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
}

DeleteResult FolderHandle::removeFile(std::string_view name, const FileIdentity& listed) const {
  DWORD error = ERROR_SUCCESS;
  UniqueHandle file = openInFolder(nativeOf(native_), name, DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
  if (!file.valid()) return deleteFailure(error);
  FileIdentity identity;
  DWORD attributes = 0;
  if (!describeOpen(file.get(), identity, attributes)) return deleteFailure(::GetLastError());
  // Opened as the reparse point itself: a placeholder is deleted without
  // being recalled first.
  if (isNameSurrogate(attributes, reparseTagOf(file.get(), attributes))) {
    return {DeleteOutcome::Failed, "it is a symbolic link or junction"};
  }
  if (identity != listed) return {DeleteOutcome::Failed, "it is no longer the file that was listed"};
  return deleteOpenFile(file.get());
}

bool FolderHandle::isAt(const std::string& path) const {
  UniqueHandle folder =
      openFollowing(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!folder.valid()) return false;
  FileIdentity identity;
  DWORD attributes = 0;
  return describeOpen(folder.get(), identity, attributes) &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && identity == identity_;
}

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  const int count = std::popcount(static_cast<std::uint64_t>(process));
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace qm::platform
