/*
 * Moves one listed file of an open folder to the trash. Once the name proves plain,
 * withListedFileAside() calls back with an aside name, and moveAsideToTrash() gets that name
 * together with the original one.
 */
#include "platform/folder_handle.h"
#include "platform/trash.h"

namespace qm::platform {

DeleteResult FolderHandle::moveFileToTrash(std::string_view name, const ListedFile& listed,
                                           const TrashPlaces& places,
                                           const std::function<void()>& afterChecking) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return {DeleteOutcome::Failed, "it is not a plain file name"};
  }
  const int fd = native_;
  return withListedFileAside(
      name, listed, afterChecking, [&](const std::string& aside) -> DeleteResult {
        const Result<TrashOutcome> moved = moveAsideToTrash(fd, aside, name, places);
        if (!moved) return {DeleteOutcome::Failed, moved.error().message};
        // Any trash outcome but Moved becomes Gone; only an error becomes Failed.
        return {moved.value() == TrashOutcome::Moved ? DeleteOutcome::Done : DeleteOutcome::Gone,
                {}};
      });
}

}  // namespace qm::platform
