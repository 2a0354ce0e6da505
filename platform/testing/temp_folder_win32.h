// A fresh folder under the system's temporary folder for one Windows test,
// removed with everything in it afterwards.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace qm::platform::testing {

class Win32TempFolder {
 public:
  Win32TempFolder() {
    static std::atomic<unsigned> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("qm-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                      std::to_string(counter++));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  Win32TempFolder(const Win32TempFolder&) = delete;
  Win32TempFolder& operator=(const Win32TempFolder&) = delete;
  ~Win32TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  // In UTF-8, with backslashes.
  std::string path() const { return utf8(path_); }
  std::string operator/(const std::string& name) const { return path() + "\\" + name; }

 private:
  static std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
  }

  std::filesystem::path path_;
};

}  // namespace qm::platform::testing
