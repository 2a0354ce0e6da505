/*
 * Copies the path unchanged, backslashes included, as they separate nothing here.
 */
#include "platform/path_form.h"

namespace qm::platform {

std::string programPathForm(std::string_view systemPath) { return std::string(systemPath); }

}  // namespace qm::platform
