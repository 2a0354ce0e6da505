// The drop-target library in a kernel without a window of its own: the
// headless host makes no views, so there is nothing to watch; a host hands
// its drops to the kernel itself.
#include "support/drop_target_view.h"

namespace qm::support {

void watchForDrops(uint32_t, uint32_t, void*) {}

}  // namespace qm::support
