// A list box's view: one column of rows of one height, drawn by the item
// delegate as a list view draws them. It keeps no layout of its own, so rows
// appended to a list of a million cost only the new rows, and a paint costs
// only the rows on screen.
#pragma once

#include <QAbstractItemView>

namespace qm::kernel {

class RowListView : public QAbstractItemView {
 public:
  explicit RowListView(QWidget* parent);

  // Assistive technology sees a row list as a list, named by its accessible
  // name (its caption), its current row's text as its value. Installed once
  // per process; the first list does it.
  static void exposeToAccessibility();

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void reset() override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  bool event(QEvent* event) override;

 private:
  int rowCount() const;
  // Height of every row, and width of the rows' content: the first row's
  // size, as a list of uniform items measures it.
  int rowHeight() const;
  int contentWidth() const;
  void measure() const;
  int rowAt(int y) const;  // y in viewport coordinates; may lie outside the list

  mutable int rowHeight_ = 0;
  mutable int contentWidth_ = 0;
};

}  // namespace qm::kernel
