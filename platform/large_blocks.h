// How the process's heap treats large blocks: each in a mapping of its own,
// given back to the system when freed, so that a long run's growing arrays
// leave nothing resident behind when they move.
#pragma once

namespace qm::platform {

// Call once, early; it holds for the rest of the process.
void returnLargeBlocksWhenFreed();

}  // namespace qm::platform
