// The system's part of the directory search (directory_search.h): the names
// in one folder, of one kind, as the system gives them.
#pragma once

#include <string>
#include <vector>

#include "platform/directory_search.h"

namespace qm::platform {

// Appends the UTF-8 names of the folder's files or of its real sub-folders
// (never "." and "..") to `names`, in the order the system gives them. A
// name that is not valid UTF-8 is the caller's to leave out. False when the
// folder cannot be opened.
bool listFolderNames(const std::string& folder, EntryKind kind, std::vector<std::string>& names);

}  // namespace qm::platform
