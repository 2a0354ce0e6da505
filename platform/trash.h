// Moving a file to the desktop's trash instead of deleting it.
//
// The file is named as a deletion names it: by its name in an open folder,
// with the identity it was listed with; it is trashed only when it is still
// that file, and never when it is a folder. A symbolic link is trashed as
// the link itself on Linux, and refused on Windows, as a deletion does.
// It moves into a trash on its own file system or not at all: it is never
// copied and then deleted, and never deleted for good because no trash would
// take it. A file that stays where it was comes back as an error that says
// why.
//
// Linux: the freedesktop.org trash. A file on the mount of the home trash
// goes there; any other goes to the trash at the top of its own mount: the
// shared `$topdir/.Trash/$uid` when the administrator made `$topdir/.Trash`
// as a real folder with the sticky bit set (and the user's folder in it is
// the user's), otherwise the user's own `$topdir/.Trash-$uid`. Missing trash
// folders are made, mode 0700. The record of the move (trash_info.h) is
// made first under a name no other file in that trash has; the file is then
// renamed from its open folder to the same name in the trash's `files/`
// folder, and the record removed again when that rename fails.
//
// Windows: the recycle bin of the file's volume, through the shell
// (IFileOperation), with the file's full path taken from its open handle.
#pragma once

#include <string>
#include <string_view>

#include "platform/folder_handle.h"
#include "platform/native_types.h"
#include "base/result.h"

namespace qm::platform {

// Where the user's trash is. On Linux the home trash, `$XDG_DATA_HOME/Trash`;
// empty when the user has no home folder (then every file goes to the trash
// at the top of its file system). Windows needs nothing here.
struct TrashPlaces {
  std::string homeTrash;

  // From the environment: $XDG_DATA_HOME when it is an absolute path, else
  // $HOME/.local/share, else the home folder of the user's account.
  static TrashPlaces fromProcess();
};

enum class TrashOutcome {
  Moved,  // the file is in the trash
  Gone,   // nothing by that name was there
};

// Moves the file `name` of the open folder `folder` to the trash, when it is
// still the file `listed`; a name that is not one plain file name is
// refused. `folder` needs to be open only to reach its files (O_PATH will
// do). The error's message is the cause, in the words of the messages a
// deletion gives ("it is no longer the file that was listed").
Result<TrashOutcome> moveToTrash(NativeFolder folder, std::string_view name,
                                 const FileIdentity& listed, const TrashPlaces& places);

#ifndef _WIN32
// Moves the entry `aside` of the open folder `folder` to the trash as the
// file `name` of that folder: its record names `name` as where it was, and it
// takes `name` in the trash. For a caller that moved the file aside to a
// private name and checked it there (FolderHandle::moveFileToTrash): nothing
// else is checked here.
Result<TrashOutcome> moveAsideToTrash(NativeFolder folder, std::string_view aside,
                                      std::string_view name, const TrashPlaces& places);
#endif

}  // namespace qm::platform
