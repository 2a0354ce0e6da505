#include "platform/dynamic_library.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "base/unique_handle.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

// loadFailure() writes this prefix and isOutOfMemory() looks for it, so both must use the same
// text.
constexpr std::string_view kOutOfMemory = "out of memory: ";

Error loadFailure(DWORD error) {
  std::string text = systemErrorText(error);
  if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
      error == ERROR_COMMITMENT_LIMIT) {
    return Error{std::string(kOutOfMemory) + text};
  }
  return Error{std::move(text)};
}

// The held folder's (or file's) own path, "\\?\" and all.
std::optional<std::wstring> folderPath(HANDLE folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return std::nullopt;
}

// The file at `path`, opened so that while the handle is open no one may
// write to it, rename it or delete it (only reading is shared, which the
// loader's own open needs), when it is a regular file.
Result<UniqueHandle> holdRegularFile(const std::wstring& path) {
  UniqueHandle file(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return Error{systemErrorText(::GetLastError())};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.get(), &information)) {
    return Error{systemErrorText(::GetLastError())};
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Error{"a symbolic link or junction, not a regular file"};
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error{"not a regular file"};
  }
  return file;
}

}  // namespace

Result<DynamicLibrary> DynamicLibrary::loadFromFolder(NativeFolder folderFd,
                                                      const std::string& name) {
  const auto folder = folderPath(folderFd);
  if (!folder) return loadFailure(::GetLastError());
  const std::wstring path = *folder + L"\\" + toWide(name);
  // The file checked is the file mapped: held from the check until the
  // loader has mapped it (from then on the mapping keeps it from being
  // written).
  auto held = holdRegularFile(path);
  if (!held) return held.error();
  // The library's own folder first for what it depends on; never the
  // current folder.
  HMODULE module = ::LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD loadError = ::GetLastError();
  held->reset();
  if (module == nullptr) return loadFailure(loadError);
  return DynamicLibrary(module, UniqueFd(), fromWide(path));
}

Result<DynamicLibrary> DynamicLibrary::loadOpenFile(OwnedFile file) {
  // The path of the file we hold; the handle stays open until the load is done.
  const auto path = folderPath(file.get());
  if (!path) return loadFailure(::GetLastError());
  HMODULE module = ::LoadLibraryExW(
      path->c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return loadFailure(::GetLastError());
  return DynamicLibrary(module, UniqueFd(), fromWide(*path));
}

void DynamicLibrary::unload() {
  if (handle_ == nullptr) return;
  // Cleared before either way out, so that a second call finds null and does nothing.
  const auto module = static_cast<HMODULE>(std::exchange(handle_, nullptr));
  // A module handle is the module's base address, so it can serve as the address by which the
  // module is looked up.
  if (keepLoaded_) {
    // Pinned: no later FreeLibrary, ours or anyone's, unloads it.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(module), &pinned);
    return;
  }
  ::FreeLibrary(module);
}

void* DynamicLibrary::find(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void restrictLibrarySearchToSystem() { ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

bool isOutOfMemory(const Error& loadError) { return loadError.message.starts_with(kOutOfMemory); }

}  // namespace qm::platform
