/*
 * Presents one list of the unit model to Qt while the items may change underneath. The row count
 * comes from shown_, the version last announced, but texts and tool tips are read live, so a
 * counted row may have lost its item. Only refresh moves shown_ on, between Qt's begin and end
 * calls.
 */
#include "kernel/view/qt/list_model.h"

#include "kernel/view/common/item_folder_text.h"

namespace qm::kernel {

ListModel::ListModel(const UnitModel& units, const TextCatalogue& texts, uint32_t list,
                     QObject* parent)
    : QAbstractListModel(parent), units_(units), texts_(texts), list_(list) {}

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
  return QString::fromStdString(
      itemShownText(units_, texts_, list_, static_cast<std::size_t>(index.row())));
}

QVariant ListModel::toolTip(std::size_t row) const {
  const std::string text = itemToolTip(units_, list_, row);
  // An invalid variant tells Qt that there is no tool tip.
  if (text.empty()) return {};
  return QString::fromStdString(text);
}

void ListModel::refresh() {
  ListVersion now = units_.listVersion(list_);
  if (now == shown_) return;
  if (now.generation == shown_.generation && now.size > shown_.size) {
    // Growing from 1000 to 1250 items announces rows 1000 to 1249, as both ends are inclusive.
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
