// What a list item shows in either view: its row's text, and as its tool
// tip the item's folder (its data, a path ending in the separator), read
// relative to the folder last dropped onto the window, so that the item's
// text can stay its bare name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/text_catalogue.h"
#include "kernel/unit_model.h"

namespace qm::kernel {

// How `folder` reads under `dropped`: relative to it, "." for the dropped
// folder itself; a folder outside it reads in full. Texts in GB18030.
std::string folderRelativeTo(std::string_view folder, std::string_view dropped);

// The tool tip of item `row` of `list`, in UTF-8 for the display; empty (no
// tool tip) for an item without a folder, such as a read-out line, and for a
// row outside the list.
std::string itemFolderText(const UnitModel& units, uint32_t list, std::size_t row);

// The text of item `row` of `list` as its row shows it, in UTF-8: a file's
// name as it is, a line of the program's own (an item without a folder,
// such as a size read-out) in the window's language; empty outside the list.
std::string itemShownText(const UnitModel& units, const TextCatalogue& texts, uint32_t list, std::size_t row);

}  // namespace qm::kernel
