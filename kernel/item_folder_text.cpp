/*
 * Turns a list row into the UTF-8 text a person sees: its folder relative to the dropped one, or
 * its own text, translated when the row has no folder.
 */
#include "kernel/item_folder_text.h"

#include "kernel/code_page.h"

namespace qm::kernel {

std::string folderRelativeTo(std::string_view folder, std::string_view dropped) {
  // Stops at one character, so the root "/" keeps its separator.
  auto withoutSeparator = [](std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
  };
  folder = withoutSeparator(folder);
  dropped = withoutSeparator(dropped);
  if (dropped.empty()) return std::string(folder);
  if (folder == dropped) return ".";
  // For dropped "/a/b" base is 5: "/a/b/c" gives "c", while "/a/bcd" has no '/' at index 4 and
  // stays whole. The root's separator is already counted, so base is 1.
  const std::size_t base = dropped == "/" ? 1 : dropped.size() + 1;
  if (folder.size() > base && folder.substr(0, dropped.size()) == dropped && folder[base - 1] == '/')
    return std::string(folder.substr(base));
  return std::string(folder);
}

std::string itemFolderText(const UnitModel& units, uint32_t list, std::size_t row) {
  std::string folder;
  units.readItem(list, row, [&](std::string_view, std::string_view data) { folder = data; });
  if (folder.empty()) return {};
  return utf8FromText(folderRelativeTo(folder, units.droppedFolder()));
}

std::string itemShownText(const UnitModel& units, const TextCatalogue& texts, uint32_t list, std::size_t row) {
  std::string shown;
  units.readItem(list, row, [&](std::string_view text, std::string_view folder) {
    shown = folder.empty() ? texts.shown(utf8FromText(text)) : utf8FromText(text);
  });
  return shown;
}

}  // namespace qm::kernel
