#include "platform/folder_handle.h"
#include "platform/handle_files_win32.h"
#include "platform/trash.h"

namespace qm::platform {

// The shell takes the file by its path: it is checked whole here, and by its
// identity again through the handle from which the shell is given its path.
DeleteResult FolderHandle::moveFileToTrash(std::string_view name, const ListedFile& listed,
                                           const TrashPlaces& places,
                                           const std::function<void()>& afterChecking) const {
  const HANDLE folder = native_;
  {
    DWORD error = ERROR_SUCCESS;
    const UniqueHandle file =
        openInFolder(folder, name, FILE_READ_ATTRIBUTES,
                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (!file.valid()) return deleteFailure(error);
  }
  if (!holdsListedFile(name, listed)) return {DeleteOutcome::Changed, {}};
  if (afterChecking) afterChecking();
  const Result<TrashOutcome> moved = moveToTrash(folder, name, listed.identity, places);
  if (!moved) return {DeleteOutcome::Failed, moved.error().message};
  return {moved.value() == TrashOutcome::Moved ? DeleteOutcome::Done : DeleteOutcome::Gone, {}};
}

}  // namespace qm::platform
