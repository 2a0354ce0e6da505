// The transparent label in a kernel without a window of its own: the
// headless host asks for no views.
#include "support/transparent_label_view.h"

namespace qm::support {

void* createTransparentLabel(void*, const qm_unit_view_info*) { return nullptr; }

}  // namespace qm::support
