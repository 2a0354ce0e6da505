// The form a path takes inside the program: its parts separated by "/", the
// separator the program's texts join and split paths with. On POSIX that is
// the system's own form; on Windows, where the system takes either "\" or
// "/", a path that comes from outside (a drop, a command line) has its
// backslashes turned into slashes.
#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

std::string programPathForm(std::string_view systemPath);

}  // namespace qm::platform
