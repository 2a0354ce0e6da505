// Texts handed over as plain addresses, as the folder scan passes them to its
// per-file handler.
#pragma once

#include <cstdint>

#include "app/bound_cells.h"
#include "app/text/text.h"

namespace qm::app {

// The address of the text's first byte (0 for null), through the platform's
// copy function with a maximum length of 0, which copies nothing.
// The address stays valid while the text is neither released nor replaced.
// `place` is the caller's, for the run-time error report.
uintptr_t textAddress(const Text& text, CodePlace place);

// A new text value holding the NUL-terminated text at `address`; empty for 0.
Text textFromAddress(uintptr_t address);

}  // namespace qm::app
