#include "platform/large_blocks.h"

namespace qm::platform {

// The Windows heap already serves large blocks from allocations of their own
// and releases them when they are freed.
void returnLargeBlocksWhenFreed() {}

}  // namespace qm::platform
