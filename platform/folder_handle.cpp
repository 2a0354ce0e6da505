// What an open folder does alike on every system. A closed handle holds -1
// (on Windows that is INVALID_HANDLE_VALUE).
#include <utility>

#include "platform/folder_handle.h"

namespace qm::platform {

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : native_(std::exchange(other.native_, -1)),
      listing_(std::exchange(other.listing_, nullptr)),
      identity_(other.identity_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    FolderHandle old(std::move(*this));
    native_ = std::exchange(other.native_, -1);
    listing_ = std::exchange(other.listing_, nullptr);
    identity_ = other.identity_;
  }
  return *this;
}

}  // namespace qm::platform
