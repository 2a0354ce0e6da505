/*
 * Ownership of a loaded library moves between objects here: the source's handle becomes null, and
 * unload() returns at once on a null handle, so the library is not unloaded twice.
 */
#include "platform/dynamic_library.h"

#include <utility>

namespace qm::platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      nameDescriptor_(std::move(other.nameDescriptor_)),
      loadName_(std::move(other.loadName_)),
      keepLoaded_(other.keepLoaded_) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // Needs the old handle, name and keep flag, so it runs before they are overwritten.
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
    nameDescriptor_ = std::move(other.nameDescriptor_);
    loadName_ = std::move(other.loadName_);
    keepLoaded_ = other.keepLoaded_;
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() { unload(); }

}  // namespace qm::platform
