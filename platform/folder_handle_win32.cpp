#include <windows.h>
#include <winternl.h>

#include <utility>

#include "platform/folder_handle.h"
#include "platform/handle_files_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

FolderHandle::OpenOutcome outcomeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FolderHandle::OpenOutcome::Missing;
    case ERROR_DIRECTORY:  // a file where the folder was
      return FolderHandle::OpenOutcome::Replaced;
    default: return FolderHandle::OpenOutcome::Unreadable;
  }
}

bool isDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

// The open file as its folder's listing records it, with its attributes.
bool describeListed(HANDLE file, ListedFile& found, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) return false;
  const auto wide = [](DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
  };
  found.identity = {
      information.dwVolumeSerialNumber,
      static_cast<std::uint64_t>(wide(information.nFileIndexHigh, information.nFileIndexLow))};
  found.size = wide(information.nFileSizeHigh, information.nFileSizeLow);
  found.modified =
      wide(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
  attributes = information.dwFileAttributes;
  return true;
}

// The folder at path, links followed. `share` says what others may do with
// it meanwhile.
UniqueHandle openFollowing(const std::string& path, DWORD access, DWORD share) {
  return UniqueHandle(::CreateFileW(toWide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

std::optional<FolderHandle> FolderHandle::open(const std::string& path, OpenOutcome& outcome,
                                               std::string& why) {
  // Held with delete sharing, as on Linux: while a run holds it, others may
  // still rename or move the folder (a stick can be ejected); a deletion
  // asks isAt() first and finds out.
  UniqueHandle folder =
      openFollowing(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!folder.valid()) {
    const DWORD error = ::GetLastError();
    outcome = outcomeOf(error);
    why = systemErrorText(error);
    return std::nullopt;
  }
  FileIdentity identity;
  DWORD attributes = 0;
  if (!describeOpen(folder.get(), identity, attributes)) {
    const DWORD error = ::GetLastError();
    outcome = outcomeOf(error);
    why = systemErrorText(error);
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    outcome = OpenOutcome::Replaced;
    why = systemErrorText(ERROR_DIRECTORY);
    return std::nullopt;
  }
  outcome = OpenOutcome::Opened;
  return FolderHandle(folder.release(), identity);
}

std::size_t FolderHandle::openLimit() { return std::size_t{1} << 24; }

FolderHandle::~FolderHandle() {
  if (native_ != kNoFolder) ::CloseHandle(native_);
}

std::optional<FolderHandle> FolderHandle::openSubFolder(std::string_view name,
                                                        const FileIdentity& listed, bool forListing,
                                                        OpenOutcome& outcome) const {
  DWORD error = ERROR_SUCCESS;
  UniqueHandle folder = openInFolder(
      native_, name,
      (forListing ? FILE_LIST_DIRECTORY | FILE_TRAVERSE : FILE_TRAVERSE) | FILE_READ_ATTRIBUTES,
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
  return FolderHandle(folder.release(), identity);
}

bool FolderHandle::readEntries(std::vector<FolderEntry>& entries) {
  // One call lists many entries with their names, attributes, sizes and
  // file numbers; the folder's volume is theirs.
  std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
  const DWORD bufferBytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
  while (true) {
    if (!::GetFileInformationByHandleEx(native_, FileIdBothDirectoryInfo, buffer.data(),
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
        entries.push_back(
            {fileNameFromWide(name), isRealFolder(entry->FileAttributes, entry->EaSize),
             FileIdentity{identity_.device, static_cast<std::uint64_t>(entry->FileId.QuadPart)},
             static_cast<std::int64_t>(entry->EndOfFile.QuadPart),
             static_cast<std::int64_t>(entry->LastWriteTime.QuadPart)});
      }
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
}

bool FolderHandle::holdsListedFile(std::string_view name, const ListedFile& listed) const {
  DWORD error = ERROR_SUCCESS;
  UniqueHandle file = openInFolder(native_, name, FILE_READ_ATTRIBUTES,
                                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
  ListedFile found;
  DWORD attributes = 0;
  return file.valid() && describeListed(file.get(), found, attributes) &&
         !isNameSurrogate(attributes, reparseTagOf(file.get(), attributes)) && found == listed;
}

// The file is checked through the handle that deletes it: nothing can take
// its place in between.
DeleteResult FolderHandle::removeFile(std::string_view name, const ListedFile& listed,
                                      const std::function<void()>& afterChecking) const {
  DWORD error = ERROR_SUCCESS;
  UniqueHandle file = openInFolder(native_, name, DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
  if (!file.valid()) return deleteFailure(error);
  ListedFile found;
  DWORD attributes = 0;
  if (!describeListed(file.get(), found, attributes)) return deleteFailure(::GetLastError());
  // Opened as the reparse point itself: a placeholder is deleted without
  // being recalled first.
  if (isNameSurrogate(attributes, reparseTagOf(file.get(), attributes))) {
    return {DeleteOutcome::Failed, "it is a symbolic link or junction"};
  }
  if (found != listed) return {DeleteOutcome::Changed, {}};
  if (afterChecking) afterChecking();
  return deleteOpenFile(file.get());
}

bool FolderHandle::isAt(const std::string& path) const {
  UniqueHandle folder = openFollowing(path, FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!folder.valid()) return false;
  FileIdentity identity;
  DWORD attributes = 0;
  return describeOpen(folder.get(), identity, attributes) &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && identity == identity_;
}

}  // namespace qm::platform
