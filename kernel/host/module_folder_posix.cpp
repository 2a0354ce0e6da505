/*
 * Opens the folder as a descriptor closed on exec; O_DIRECTORY makes a path to anything else fail,
 * with errno's text.
 */
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "kernel/host/module_folder.h"

namespace qm::host {

Result<platform::OwnedFolder> openModuleFolder(const std::string& path) {
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return Error{std::strerror(errno)};
  return folder;
}

}  // namespace qm::host
