#include <algorithm>

#include "platform/path_form.h"

namespace qm::platform {

// UTF-8 never has the byte of "\" inside another character, so the bytes
// can be replaced one by one.
std::string programPathForm(std::string_view systemPath) {
  std::string path(systemPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace qm::platform
