// What assistive technology asks of a list box (WM_GETOBJECT): the system's
// own accessible object for it, which reads its name from its window text,
// answering the role of a list. Windows' own object for a list box says
// so already; Wine's says "client", as for any window.
#pragma once

#include <windows.h>

namespace qm::kernel {

// The answer to WM_GETOBJECT for `list`: its accessible object as a list,
// or 0 (the system's default answer) for any object but its client area.
LRESULT answerAccessibleObject(HWND list, WPARAM wParam, LPARAM lParam);

}  // namespace qm::kernel
