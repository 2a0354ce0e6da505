#include <windows.h>

#include "kernel/core/support_loader.h"
#include "platform/this_module_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

// The folder's path as the system knows it now, through its handle; `named`
// when the system does not tell.
std::string currentPath(HANDLE folder, const std::string& named) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return named;
    if (length < path.size()) {
      path.resize(length);
      // "\\?\C:\..." reads as "C:\..." in messages.
      std::wstring_view shown = path;
      if (shown.starts_with(L"\\\\?\\")) shown.remove_prefix(4);
      return platform::fromWide(shown);
    }
    path.resize(length + 1);
  }
  return named;
}

}  // namespace

ModuleFolder ModuleFolder::open(const std::string& path) {
  // No delete sharing: while the folder is held, no one renames or replaces it.
  UniqueHandle folder(::CreateFileW(platform::toWide(path).c_str(),
                                    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::string openError = folder.valid() ? "" : platform::systemErrorText(::GetLastError());
  return ModuleFolder(path, std::move(folder), openError);
}

std::string ModuleFolder::path() const {
  return folder_.valid() ? currentPath(folder_.get(), path_) : path_;
}

ModuleFolder kernelFolder() {
  const HMODULE self = platform::thisModule();
  if (self == nullptr) return ModuleFolder::open(".");
  // GetModuleFileNameW truncates silently to the buffer: grow until it fits.
  for (DWORD capacity = 256; capacity <= 32768; capacity *= 2) {
    std::wstring buffer(capacity, L'\0');
    const DWORD length = ::GetModuleFileNameW(self, buffer.data(), capacity);
    if (length == 0) break;
    if (length < capacity) {
      const std::string path = platform::fromWide(std::wstring_view(buffer.data(), length));
      const std::size_t separator = path.find_last_of("\\/");
      return ModuleFolder::open(separator == std::string::npos ? "." : path.substr(0, separator));
    }
  }
  return ModuleFolder::open(".");
}

}  // namespace qm::kernel
