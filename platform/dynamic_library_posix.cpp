#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace qm {

std::optional<DynamicLibrary> DynamicLibrary::load(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  return DynamicLibrary(handle);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), keepLoaded_(other.keepLoaded_) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr && !keepLoaded_) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    keepLoaded_ = other.keepLoaded_;
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr && !keepLoaded_) ::dlclose(handle_);
}

void* DynamicLibrary::find(const char* name) const {
  return handle_ == nullptr ? nullptr : ::dlsym(handle_, name);
}

}  // namespace qm
