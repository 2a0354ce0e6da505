// What a list item shows in either view: its row's text, and as its tool
// tip where the file is (its data, a path ending in the separator, holds
// its folder) and how big it is, so that the item's text can stay its bare
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/text_catalogue.h"
#include "kernel/core/unit_model.h"

namespace qm::kernel {

// `folder` in full, without the separator that ends it ("/" and "C:/"
// keep theirs). Texts in GB18030.
std::string folderInFull(std::string_view folder);

// The tool tip of item `row` of `list`, in UTF-8 for the display: where the
// file is, its folder in full, and on a second line its size in kilobytes
// of 1024 bytes, rounded up ("12 KB"; left out when no file is there);
// empty (no tool tip) for an item without a folder, such as a read-out
// line, and for a row outside the list.
std::string itemToolTip(const UnitModel& units, uint32_t list, std::size_t row);

// The text of item `row` of `list` as its row shows it, in UTF-8: a file's
// name as it is, a line of the program's own (an item without a folder,
// such as a size read-out) in the window's language; empty outside the list.
std::string itemShownText(const UnitModel& units, const TextCatalogue& texts, uint32_t list,
                          std::size_t row);

}  // namespace qm::kernel
