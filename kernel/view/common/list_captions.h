// Which text names a list box for assistive technology: its caption, the
// shown unit with a text (a label) that stands right above it, starting
// within the list's width, no more than a few pixels from its top edge. A
// list without one has none.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kernel/core/window_description.h"

namespace qm::kernel {

// List unit -> the unit of its caption.
std::map<uint32_t, uint32_t> captionsOfLists(const WindowDescription& window);

// A caption as a name: without the symbols it starts with ("▼"), which a
// screen reader would read out. UTF-8.
std::string nameOfCaption(std::string_view caption);

}  // namespace qm::kernel
