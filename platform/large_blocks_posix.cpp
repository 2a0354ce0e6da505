#include "platform/large_blocks.h"

#include <malloc.h>

namespace qm::platform {

// The C library serves a block of 128 KiB or more from a mapping of its own,
// but raises that threshold (up to 32 MiB) each time such a block is freed;
// from then on the arrays of a run that grow to tens of MiB come from the
// heap, and the space they leave when they move stays resident. A fixed
// threshold keeps every large block in its own mapping.
void returnLargeBlocksWhenFreed() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

}  // namespace qm::platform
