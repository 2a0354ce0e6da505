// What an open folder does alike on every system.
#include <utility>

#include "platform/folder_handle.h"

namespace qm::platform {

// The source is left without handle or reader, so its destructor closes nothing.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : native_(std::exchange(other.native_, kNoFolder)),
      listing_(std::exchange(other.listing_, nullptr)),
      identity_(other.identity_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    // Takes what this folder held, so that leaving the block closes it after the new members are
    // in.
    FolderHandle old(std::move(*this));
    native_ = std::exchange(other.native_, kNoFolder);
    listing_ = std::exchange(other.listing_, nullptr);
    identity_ = other.identity_;
  }
  return *this;
}

}  // namespace qm::platform
