// The window system's part of the drop-target library: watching a unit's
// view for drops of files. edroptarget.cpp keeps the registrations and
// raises the events; each view system has its own file beside it
// (edroptarget_qt.cpp for the Qt widgets); a kernel without a window of its
// own (only the headless host) has none to watch (edroptarget_headless.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::support {

// Hands a drop onto the unit to its drop object: the first dropped path in
// UTF-8, as the file system names it (a path with no exact form in the
// runtime's code page is delivered as such, never as an approximation).
void deliverDroppedPath(uint32_t window, uint32_t unit, std::string_view utf8Path);

// Starts watching `view`, the unit's view as the kernel's view made it, for
// drops; each one goes to deliverDroppedPath.
// REQUIRES: view is not null.
void watchForDrops(uint32_t window, uint32_t unit, void* view);

}  // namespace qm::support
