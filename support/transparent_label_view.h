// The window system's part of the interface extension library: the view of
// a transparent label. iext.cpp describes the library; each view system has
// its own file beside it (iext_qt.cpp for the Qt widgets); a kernel without
// a window of its own (only the headless host) makes no views
// (iext_headless.cpp).
#pragma once

#include "runtime/runtime_abi.h"

namespace qm::support {

// The label's view in `parent`, the window's view, or null when the view
// system makes none.
void* createTransparentLabel(void* parent, const qm_unit_view_info* info);

}  // namespace qm::support
