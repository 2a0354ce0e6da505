// The kernel commands (slot 0x0C), one table by command-table offset. A
// command either needs nothing but its cells (texts, numbers, files) or works
// on the run it serves (units, boxes, routines).
#pragma once

#include <cstdint>

#include "kernel/core/cells.h"

namespace qm::kernel {

class Runtime;

struct KernelCommand {
  uint32_t offset;
  // Exactly one of the two is set.
  uint64_t (*onCells)(const Arguments& args);
  uint64_t (*onRun)(Runtime& runtime, const Arguments& args);
  // Whichever is set, as one call on the run: what the dispatch calls.
  uint64_t (*call)(Runtime& runtime, const Arguments& args);
};

// The command at `offset`, or null when the kernel provides none there.
const KernelCommand* findKernelCommand(uint32_t offset);

}  // namespace qm::kernel
