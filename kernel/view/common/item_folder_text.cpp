/*
 * Builds the display strings of a list row by copying what it needs out of the model and
 * converting it to UTF-8.
 */
#include "kernel/view/common/item_folder_text.h"

#include "kernel/core/code_page.h"
#include "kernel/core/text_file_commands.h"

namespace qm::kernel {
namespace {

constexpr int64_t kKilobyte = 1024;

}  // namespace

std::string folderInFull(std::string_view folder) {
  // "/a//" becomes "/a", while "/" is kept by the size check and "C:/" by the ":/" check.
  while (folder.size() > 1 && folder.back() == '/' && !folder.ends_with(":/"))
    folder.remove_suffix(1);
  return std::string(folder);
}

std::string itemToolTip(const UnitModel& units, uint32_t list, std::size_t row) {
  std::string path;
  std::size_t folderLength = 0;
  units.readItem(list, row, [&](std::string_view name, std::string_view folder) {
    if (folder.empty()) return;
    // Plain joining works because the folder ends in its separator. The copy lets the file size be
    // asked for after the model's lock is released.
    path = std::string(folder) + std::string(name);
    folderLength = folder.size();
  });
  if (path.empty()) return {};
  std::string tip = utf8FromText(folderInFull(std::string_view(path).substr(0, folderLength)));
  const int64_t bytes = fileSizeAt(path);
  if (bytes >= 0) {
    tip += '\n';
    // Rounds up: 1 byte gives 1, 1025 give 2, and 0 stay 0.
    tip += std::to_string((bytes + kKilobyte - 1) / kKilobyte);
    tip += " KB";
  }
  return tip;
}

std::string itemShownText(const UnitModel& units, const TextCatalogue& texts, uint32_t list,
                          std::size_t row) {
  std::string shown;
  units.readItem(list, row, [&](std::string_view text, std::string_view folder) {
    shown = folder.empty() ? texts.shown(utf8FromText(text)) : utf8FromText(text);
  });
  return shown;
}

}  // namespace qm::kernel
