/*
 * Accepts a name only when form and Windows rules both hold.
 */
#include "platform/plain_file_name.h"

namespace qm::platform {

bool isPlainFileName(std::string_view name) {
  return hasPlainFileNameForm(name) && keepsWindowsFileNameRules(name);
}

}  // namespace qm::platform
