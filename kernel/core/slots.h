// The thirteen runtime slots: plain functions with the slot signatures of the
// runtime interface, each forwarding to the current run.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/runtime_abi.h"

namespace qm::kernel {

// Cell k holds the address of the service of slot offset 4k.
std::array<uintptr_t, QM_SLOT_COUNT> slotAddresses();

}  // namespace qm::kernel
