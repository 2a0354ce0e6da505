#include <windows.h>

#include "platform/directory_listing.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

struct CloseSearch {
  HANDLE search;
  ~CloseSearch() { ::FindClose(search); }
};

bool isDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// A real folder: a symbolic link, junction or mount point to one is a file
// of its own, as on Linux, so that a walk over the search never leaves the
// tree. A folder that is another kind of reparse point (a cloud
// placeholder) is a folder. A found reparse point's tag is in dwReserved0.
bool isRealFolder(const WIN32_FIND_DATAW& found) {
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
          !IsReparseTagNameSurrogate(found.dwReserved0));
}

}  // namespace

bool listFolderNames(const std::string& folder, EntryKind kind, std::vector<std::string>& names) {
  std::wstring pattern = toWide(folder);
  if (pattern.empty()) return false;
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  // The basic information leaves out the short 8.3 names; the large fetch
  // asks for many entries a call.
  const HANDLE search =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  const CloseSearch closing{search};
  do {
    if (isDotEntry(found.cFileName)) continue;
    if (isRealFolder(found) != (kind == EntryKind::Directories)) continue;
    names.push_back(fileNameFromWide(found.cFileName));
  } while (::FindNextFileW(search, &found));
  return true;
}

}  // namespace qm::platform
