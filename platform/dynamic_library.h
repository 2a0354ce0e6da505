// A loaded dynamic library.
#pragma once

#include <optional>
#include <string>

namespace qm {

class DynamicLibrary {
 public:
  // Loads the library at `path`, resolving every symbol now; nothing when it
  // cannot be loaded.
  static std::optional<DynamicLibrary> load(const std::string& path);

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  // Unloads the library unless keepLoaded() was called.
  ~DynamicLibrary();

  // The address of the exported symbol `name`, or null.
  void* find(const char* name) const;

  // Leaves the library loaded for the rest of the process.
  void keepLoaded() { keepLoaded_ = true; }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}

  void* handle_;
  bool keepLoaded_ = false;
};

}  // namespace qm
