// The message record that the program image hands to the message functions
// (PeekMessageA, TranslateMessage, DispatchMessageA): seven pointer-sized
// fields on this port, in the platform's order. The image's code allocates the
// record itself, so the layout is fixed.
#pragma once

#include <cstdint>

namespace qm::platform {

struct MessageRecord {
  std::uintptr_t window;
  std::uintptr_t message;
  std::uintptr_t wParam;
  std::uintptr_t lParam;
  std::uintptr_t time;
  std::uintptr_t x;
  std::uintptr_t y;
};
static_assert(sizeof(MessageRecord) == 7 * sizeof(std::uintptr_t));

}  // namespace qm::platform
