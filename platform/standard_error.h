// Writing to standard error with nothing but the system call: safe when
// memory has run out, as no buffer is allocated.
#pragma once

namespace qm::platform {

// Writes the NUL-terminated `text`; gives up quietly if stderr is gone.
void writeToStandardError(const char* text);

}  // namespace qm::platform
