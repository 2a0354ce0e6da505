// The record a freedesktop.org trash folder keeps of each file in it: for
// `files/NAME`, the text file `info/NAME.trashinfo`, written before the file
// is moved in:
//
//   [Trash Info]
//   Path=/home/ann/History/plan.~%283%29.dat
//   DeletionDate=2027-01-02T09:15:00
//
// Path is where the file was: absolute in the home trash, relative to the
// top of the file system in the trash folder at that top. It is stored as a
// URI path: every byte but the letters, digits, "-_.!~*'()" and "/" as "%"
// and two capital hex digits, so that a name in any encoding (or in none)
// comes back byte for byte. DeletionDate is the local time of the move.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace qm::platform {

std::string percentEncodedPath(std::string_view path);

// `when` in local time as YYYY-MM-DDThh:mm:ss.
std::string deletionDateText(std::time_t when);

// The whole record for a file that was at `path` (absolute, or relative to
// the file system's top) and is trashed at `when`.
std::string trashInfoText(std::string_view path, std::time_t when);

}  // namespace qm::platform
