/*
 * Serves one list of the unit model to Qt as rows. refresh() compares the list's version with the
 * one last announced and tells the views what changed. data() instead reads the unit model at the
 * moment of asking, so between two refreshes the row count stands still while the contents may
 * already differ.
 */
#include "kernel/list_model.h"

#include "kernel/code_page.h"

namespace qm::kernel {

std::string folderRelativeTo(std::string_view folder, std::string_view dropped) {
  auto withoutSeparator = [](std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
  };
  folder = withoutSeparator(folder);
  dropped = withoutSeparator(dropped);
  if (dropped.empty()) return std::string(folder);
  if (folder == dropped) return ".";
  // `base` is where the relative part starts. Under "/home/u" it is 8, so "/home/u/a/b" gives
  // "a/b", while "/home/user" has 's' at index 7 and stays in full. The root already ends in its
  // separator, hence 1.
  const std::size_t base = dropped == "/" ? 1 : dropped.size() + 1;
  if (folder.size() > base && folder.substr(0, dropped.size()) == dropped && folder[base - 1] == '/')
    return std::string(folder.substr(base));
  return std::string(folder);
}

ListModel::ListModel(const UnitModel& units, uint32_t list, QObject* parent)
    : QAbstractListModel(parent), units_(units), list_(list) {}

int ListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(shown_.size);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::ToolTipRole) return toolTip(static_cast<std::size_t>(index.row()));
  if (role != Qt::DisplayRole) return {};
  // The items may have changed since the last refresh; a row that is gone
  // reads as empty until the next one.
  QVariant shown;
  units_.readItem(list_, static_cast<std::size_t>(index.row()),
                  [&](std::string_view text, std::string_view) {
                    shown = QString::fromStdString(utf8FromText(text));
                  });
  return shown;
}

QVariant ListModel::toolTip(std::size_t row) const {
  std::string folder;
  units_.readItem(list_, row, [&](std::string_view, std::string_view data) { folder = data; });
  if (folder.empty()) return {};  // a read-out line, or an item without a folder
  return QString::fromStdString(utf8FromText(folderRelativeTo(folder, units_.droppedFolder())));
}

void ListModel::refresh() {
  ListVersion now = units_.listVersion(list_);
  if (now == shown_) return;
  // Growth within one generation counts as appending: from 3 to 5 rows, rows 3 to 4 are announced
  // and the view keeps its selection, which a reset would drop.
  if (now.generation == shown_.generation && now.size > shown_.size) {
    beginInsertRows(QModelIndex(), static_cast<int>(shown_.size), static_cast<int>(now.size) - 1);
    shown_ = now;
    endInsertRows();
  } else {
    beginResetModel();
    shown_ = now;
    endResetModel();
  }
}

}  // namespace qm::kernel
