/*
 * Opens the folder as a handle that its owner closes, or returns the system's text for the
 * failure.
 */
#include <windows.h>

#include "platform/wide_text_win32.h"
#include "kernel/host/module_folder.h"

namespace qm::host {

Result<platform::OwnedFolder> openModuleFolder(const std::string& path) {
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS; OPEN_EXISTING keeps it
  // from creating anything.
  UniqueHandle folder(::CreateFileW(platform::toWide(path).c_str(),
                                    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) return Error{platform::systemErrorText(::GetLastError())};
  return folder;
}

}  // namespace qm::host
