// What the Windows folder handles and file operations share: opening a name
// relative to an open folder, and deleting an open file.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/file_ops.h"
#include "platform/folder_handle.h"
#include "base/unique_handle.h"

namespace qm::platform {

// Opens `name` in the open folder `folder` (NtCreateFile with the folder as
// its root), never through a symbolic link or junction: with
// FILE_OPEN_REPARSE_POINT in `options` the link itself is opened. `name` is
// one plain name, or "." for the folder itself: one with a separator or a
// ':' (a stream of a file) is refused. On failure the handle is invalid and `error` is a Win32
// error code.
UniqueHandle openInFolder(HANDLE folder, std::string_view name, ACCESS_MASK access,
                          unsigned long options, DWORD& error);

// The volume and file index of an open file or folder, with its attributes.
bool describeOpen(HANDLE handle, FileIdentity& identity, DWORD& attributes);

// The reparse tag of an open file whose attributes say it is a reparse
// point, or 0. A tag that cannot be learnt is taken as a link's: nothing is
// entered or deleted through it.
DWORD reparseTagOf(HANDLE handle, DWORD attributes);
inline constexpr DWORD kUnknownReparseTag = IO_REPARSE_TAG_SYMLINK;

// A reparse point that stands for another name: a symbolic link, a junction,
// a mount point. Others (cloud placeholders, deduplicated files) are the
// file or folder itself, reached without being recalled.
bool isNameSurrogate(DWORD attributes, DWORD reparseTag);

// A folder that a walk enters: a folder that is no name surrogate.
bool isRealFolder(DWORD attributes, DWORD reparseTag);

// Deletes the file open in `file` (opened with DELETE access) when its
// handle closes: POSIX semantics where the system has them (the name is gone
// at once even while others hold the file open), the classic disposition
// otherwise.
DeleteResult deleteOpenFile(HANDLE file);

DeleteResult deleteFailure(DWORD error);

}  // namespace qm::platform
