#include "platform/self_path.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace qm::platform {

std::optional<std::string> selfExecutablePath() {
  // GetModuleFileNameW truncates silently to the buffer: grow until it fits.
  for (DWORD capacity = 256; capacity <= 32768; capacity *= 2) {
    std::wstring buffer(capacity, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), capacity);
    if (length == 0) return std::nullopt;
    if (length < capacity) return fromWide(std::wstring_view(buffer.data(), length));
  }
  return std::nullopt;
}

}  // namespace qm::platform
