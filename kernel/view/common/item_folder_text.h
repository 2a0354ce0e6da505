// What a list item shows as its tool tip, in either view: the item's folder
// (its data, a path ending in the separator), read relative to the folder
// last dropped onto the window, so that the item's text can stay its bare
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/unit_model.h"

namespace qm::kernel {

// How `folder` reads under `dropped`: relative to it, "." for the dropped
// folder itself; a folder outside it reads in full. Texts in GB18030.
std::string folderRelativeTo(std::string_view folder, std::string_view dropped);

// The tool tip of item `row` of `list`, in UTF-8 for the display; empty (no
// tool tip) for an item without a folder, such as a read-out line, and for a
// row outside the list.
std::string itemFolderText(const UnitModel& units, uint32_t list, std::size_t row);

}  // namespace qm::kernel
