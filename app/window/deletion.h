// Deleting the files of the delete list, after the user's confirmation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::app {

// Where a listed file lies below the folder whose run filled the lists:
// the path below `root`, or empty when `folder` (a file item's folder, with
// its trailing separator) is not under it or the name is empty.
std::string pathBelowRoot(std::string_view root, std::string_view folder, std::string_view name);

// Where the folder whose run filled the lists lies: its parent folder, which
// a deletion opens as given, and its own name in that parent. Opening the
// folder by name from its parent, like every folder below it, means that the
// folder swapped for a link after the scan cannot redirect a deletion.
struct RootPlace {
  std::string parent;
  std::string name;
};
RootPlace placeOfRoot(std::string_view root);

// The confirmation, the deletion of every file item of the delete list (each
// by its own folder, confined to the lists' root), the completion message and
// the clearing of the three lists.
void deleteListedFiles();

}  // namespace qm::app
