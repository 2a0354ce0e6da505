/*
 * Repeats WriteFile on the standard error handle until the text is out.
 */
#include "platform/standard_error.h"

#include <windows.h>

#include <cstring>

namespace qm::platform {

void writeToStandardError(const char* text) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  // A process without a standard error gets a null handle here.
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    DWORD count = 0;
    if (!::WriteFile(error, text, static_cast<DWORD>(left), &count, nullptr) || count == 0) return;
    text += count;
    left -= count;
  }
}

}  // namespace qm::platform
