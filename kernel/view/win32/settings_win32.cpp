// The user's settings in the registry: DWORD values under
// HKEY_CURRENT_USER\Software\<program>, the program named as its executable is.
#include <windows.h>

#include <filesystem>

#include "kernel/core/settings.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

std::wstring programKey() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L"Software\\Quillmark";
    // A path that doesn't fit returns the buffer's full size, so only a smaller length is
    // complete: a result of 260 in 260 characters is cut off, and the loop tries 520.
    if (length < path.size()) {
      // Without the cut, the buffer's trailing zeros would stay in the key.
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // C:\Apps\Notes.exe gives Software\Notes.
  return L"Software\\" + std::filesystem::path(path).stem().wstring();
}

class RegistrySettings final : public Settings {
 public:
  std::optional<int32_t> integer(const std::string& name) override {
    DWORD value = 0;
    DWORD size = sizeof value;
    // A missing value and one of another type both fail here.
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), toWide(name).c_str(), RRF_RT_REG_DWORD,
                       nullptr, &value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Undoes the cast in setInteger: -1 is stored as 0xFFFFFFFF and reads back as -1.
    return static_cast<int32_t>(value);
  }
  void setInteger(const std::string& name, int32_t value) override {
    const DWORD stored = static_cast<DWORD>(value);
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), toWide(name).c_str(), REG_DWORD, &stored,
                      sizeof stored);
  }

 private:
  const std::wstring key_ = programKey();
};

}  // namespace

std::unique_ptr<Settings> userSettings() { return std::make_unique<RegistrySettings>(); }

}  // namespace qm::kernel
