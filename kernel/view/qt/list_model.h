// A list box's items as Qt sees them: the item's text as its row shows it,
// and its folder as the tool tip (item_folder_text.h). The items stay in the unit model; this
// model only tracks how many of them the view has been told about, so a list
// of a million items costs the view nothing but the rows on screen.
#pragma once

#include <QAbstractListModel>

#include "kernel/core/text_catalogue.h"
#include "kernel/core/unit_model.h"

namespace qm::kernel {

class ListModel : public QAbstractListModel {
 public:
  ListModel(const UnitModel& units, const TextCatalogue& texts, uint32_t list, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Brings the view up to the unit model: appended items as an insertion,
  // anything else as a reset. Window thread.
  void refresh();

 private:
  QVariant toolTip(std::size_t row) const;

  const UnitModel& units_;
  const TextCatalogue& texts_;
  uint32_t list_;
  ListVersion shown_;
};

}  // namespace qm::kernel
