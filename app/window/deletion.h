// Deleting the files of the delete list, after the user's confirmation.
#pragma once

#include <string>
#include <string_view>

namespace qm::app {

// Where a listed file lies below the folder whose run filled the lists:
// the path below `root`, or empty when `folder` (a file item's folder, with
// its trailing separator) is not under it or the name is empty.
std::string pathBelowRoot(std::string_view root, std::string_view folder, std::string_view name);

// The confirmation (how many files, their size and the folder), the deletion
// of every file item of the delete list, each only while it and the kept
// versions of its file are as the run listed them, the completion message
// naming the files left and why, and the clearing of the three lists.
void deleteListedFiles();

}  // namespace qm::app
