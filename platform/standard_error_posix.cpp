/*
 * Repeats `write` until the whole text is out, since one call may take only part of it.
 */
#include "platform/standard_error.h"

#include <unistd.h>

#include <cstring>

namespace qm::platform {

void writeToStandardError(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t count = ::write(STDERR_FILENO, text, left);
    if (count <= 0) return;
    text += count;
    left -= static_cast<std::size_t>(count);
  }
}

}  // namespace qm::platform
