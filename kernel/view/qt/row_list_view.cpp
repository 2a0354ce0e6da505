/*
 * Shows a one-column list whose rows all take the height of the first, so that a row's place is
 * found by multiplication and no layout is kept per row. Painting, hit testing and scrolling share
 * that height, which measure() works out on demand and caches. Setting rowHeight_ to 0 discards
 * it, as happens when the model is reset, a first row arrives or the font or style changes. The
 * scroll bars hold the offset in pixels, and updateGeometries() has to run after a change in rows
 * or size to keep their ranges right.
 */
#include "kernel/view/qt/row_list_view.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>

#include "kernel/view/qt/steady_scroll_bar.h"

namespace qm::kernel {
namespace {

// Presents the list to assistive technology as one widget of the list role whose value is the
// current row's text. Without a current row the value is whatever the base class gives.
class RowListAccessible : public QAccessibleWidget {
 public:
  explicit RowListAccessible(RowListView* list) : QAccessibleWidget(list, QAccessible::List) {}

  QString text(QAccessible::Text kind) const override {
    auto* list = static_cast<RowListView*>(widget());
    if (kind == QAccessible::Value && list->currentIndex().isValid())
      return list->currentIndex().data().toString();
    return QAccessibleWidget::text(kind);
  }
};

// Qt asks its factories in turn about each object; a null result leaves the object to the next
// one.
QAccessibleInterface* rowListAccessible(const QString&, QObject* object) {
  if (auto* list = dynamic_cast<RowListView*>(object)) return new RowListAccessible(list);
  return nullptr;
}

}  // namespace

// The static's initialiser runs once per process, so constructing more lists does not install the
// factory again.
void RowListView::exposeToAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(rowListAccessible);
    return true;
  }();
  (void)installed;
}

RowListView::RowListView(QWidget* parent) : QAbstractItemView(parent) {
  exposeToAccessibility();
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
  setSelectionMode(SingleSelection);
  setSelectionBehavior(SelectRows);
  // Row positions are computed in pixels and compared directly with the scroll bars' values, so
  // both bars must count pixels, not items.
  setVerticalScrollMode(ScrollPerPixel);
  setHorizontalScrollMode(ScrollPerPixel);
}

int RowListView::rowCount() const {
  return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

// A positive height marks the cache as filled. If there is no row, or its size hint is unusable,
// both values stay 0 and the next call tries again.
void RowListView::measure() const {
  if (rowHeight_ > 0) return;
  QStyleOptionViewItem option;
  const_cast<RowListView*>(this)->initViewItemOption(&option);
  QSize size;
  if (rowCount() > 0) size = itemDelegate()->sizeHint(option, model()->index(0, 0, rootIndex()));
  if (!size.isValid() || size.height() <= 0) {
    contentWidth_ = 0;
    rowHeight_ = 0;
    return;
  }
  rowHeight_ = size.height();
  contentWidth_ = size.width();
}

// Callers divide by this, so the font's height stands in while no row has been measured.
int RowListView::rowHeight() const {
  measure();
  return rowHeight_ > 0 ? rowHeight_ : fontMetrics().height();
}

// At least the viewport's width, so that short rows and their selection reach the right edge.
int RowListView::contentWidth() const {
  measure();
  return std::max(contentWidth_, viewport()->width());
}

// With rows 20 high and an offset of 30, y 15 gives 45 / 20, row 2. The result is not limited to
// existing rows, and a small negative sum rounds to row 0, so callers check the bounds themselves.
int RowListView::rowAt(int y) const { return (y + verticalOffset()) / rowHeight(); }

// In viewport coordinates: with rows 20 high and an offset of 30, row 5 starts at 5 * 20 - 30 =
// 70. Rows scrolled out of sight get positions outside the viewport.
QRect RowListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex()) return {};
  const int height = rowHeight();
  return {-horizontalOffset(), index.row() * height - verticalOffset(), contentWidth(), height};
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int height = rowHeight();
  const int top = index.row() * height;
  const int view = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  switch (hint) {
    case PositionAtTop: bar->setValue(top); break;
    case PositionAtBottom: bar->setValue(top + height - view); break;
    case PositionAtCenter: bar->setValue(top - (view - height) / 2); break;
    // Moves no further than needed. With rows 20 high, a view of 100 and the bar at 0, row 9 ends
    // at 200, so the bar goes to 100 and the row sits at the bottom. The bar itself limits values
    // to its range.
    case EnsureVisible:
      if (top < bar->value())
        bar->setValue(top);
      else if (top + height > bar->value() + view)
        bar->setValue(top + height - view);
      break;
  }
}

// The horizontal position is ignored: a point beside a row's text still hits the row.
QModelIndex RowListView::indexAt(const QPoint& point) const {
  const int rows = rowCount();
  if (point.y() < 0 || rows == 0) return {};  // an empty list is not measured
  const int row = rowAt(point.y());
  if (row < 0 || row >= rows) return {};
  return model()->index(row, 0, rootIndex());
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = rowCount();
  if (rows == 0) return {};
  // With -1 for no current row, moving down lands on row 0, and moving up is clamped to it.
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int page = std::max(1, viewport()->height() / rowHeight());
  int row = current;
  switch (action) {
    case MoveUp:
    case MovePrevious: row = current - 1; break;
    case MoveDown:
    case MoveNext: row = current + 1; break;
    case MovePageUp: row = current - page; break;
    case MovePageDown: row = current + page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MoveLeft:
    case MoveRight: return currentIndex();
  }
  // Movement stops at the ends instead of wrapping: a page of 5 from row 8 of 10 gives 13, clamped
  // to 9.
  return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

int RowListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int RowListView::verticalOffset() const { return verticalScrollBar()->value(); }

bool RowListView::isIndexHidden(const QModelIndex&) const { return false; }

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  const int rows = rowCount();
  if (rows == 0 || selectionModel() == nullptr) return;
  const QRect normal = rect.normalized();
  const int first = std::max(0, rowAt(normal.top()));
  const int last = std::min(rows - 1, rowAt(normal.bottom()));
  // Happens when the rectangle lies below the last row: with 3 rows and a start at row 5, first is
  // 5 and last is 2. The empty selection is still applied, so flags that clear the old selection
  // take effect.
  if (first > last) {
    selectionModel()->select(QItemSelection(), flags);
    return;
  }
  selectionModel()->select(
      QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
      flags);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect visible = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    // A range is contiguous and its rows equally wide, so its first and last rows span the whole
    // of it.
    QRect rows = visualRect(model()->index(range.top(), 0, rootIndex()))
                     .united(visualRect(model()->index(range.bottom(), 0, rootIndex())));
    region += rows.intersected(visible);
  }
  return region;
}

void RowListView::updateGeometries() {
  // An empty list has nothing to scroll. It is not measured either: a row's
  // height needs the fonts, which would then be loaded before the window is
  // first shown instead of for its first paint.
  if (rowCount() == 0) {
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
    return;
  }
  const int height = rowHeight();
  const QSize view = viewport()->size();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setSingleStep(height);
  vertical->setPageStep(view.height());
  // The furthest offset puts the last row at the bottom edge: 50 rows of 20 in a view of 100 give
  // 900. Rows that fit give 0.
  vertical->setRange(0, std::max(0, rowCount() * height - view.height()));
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setSingleStep(std::max(1, height));
  horizontal->setPageStep(view.width());
  horizontal->setRange(0, std::max(0, contentWidth() - view.width()));
  QAbstractItemView::updateGeometries();
}

void RowListView::paintEvent(QPaintEvent* event) {
  const int rows = rowCount();
  if (rows == 0) return;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QRect area = event->rect();
  // Only rows touching the area to repaint are drawn, so the cost does not grow with the length of
  // the list.
  const int first = std::max(0, rowAt(area.top()));
  const int last = std::min(rows - 1, rowAt(area.bottom()));
  const QModelIndex current = currentIndex();
  const bool focused = hasFocus();
  const QStyle::State base = option.state;
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    option.rect = visualRect(index);
    // The option is reused from row to row; without this, one row's selected or focus state would
    // carry over to those after it.
    option.state = base;
    if (selectionModel() != nullptr && selectionModel()->isSelected(index))
      option.state |= QStyle::State_Selected;
    if (focused && index == current) option.state |= QStyle::State_HasFocus;
    itemDelegate()->paint(&painter, option, index);
  }
}

void RowListView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  // The scroll ranges depend on the viewport's size, so they are worked out again.
  updateGeometries();
}

// Shifts the pixels already painted, so that only the strip coming into view needs painting.
void RowListView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

// Appended rows change only the scroll range, and the screen where they show.
void RowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  if (parent != rootIndex()) return;
  if (start == 0) rowHeight_ = 0;  // measured again on the first row
  updateGeometries();
  const int height = rowHeight();
  // Rows 3 to 4, each 20 high and unscrolled, cover 40 pixels from y 60. Rows added out of sight
  // cause no repaint.
  const QRect shown(0, start * height - verticalOffset(), viewport()->width(),
                    (end - start + 1) * height);
  if (shown.intersects(viewport()->rect()))
    viewport()->update(shown.intersected(viewport()->rect()));
}

void RowListView::reset() {
  // The cached height belongs to the old rows and must go before updateGeometries() uses it.
  rowHeight_ = 0;
  QAbstractItemView::reset();
  updateGeometries();
  viewport()->update();
}

bool RowListView::event(QEvent* event) {
  // Cleared before the base class handles the change, so that a layout it triggers measures
  // afresh.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) rowHeight_ = 0;
  return QAbstractItemView::event(event);
}

}  // namespace qm::kernel
