/*
 * Drives a RowListView that is really shown, 300 by 200 pixels, over a model that starts empty and
 * can only grow. The tests append rows before they ask the view for its row height, because with
 * no rows there is none to measure. They then check scroll range, hit tests, selection and
 * repaints against that height rather than fixed pixels, since it depends on font and style.
 */
#include "kernel/view/qt/row_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <functional>

namespace qm::kernel {
namespace {

// The test program's one application, made by whichever test needs it first.
void application() {
  // QApplication keeps references to argc and argv, so these are static; it is left undeleted and
  // serves the tests that follow.
  static int argc = 1;
  static char name[] = "row_list_view_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// A list model that only grows, as the list boxes' models do during a scan.
class GrowingModel : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return QStringLiteral("row %1").arg(index.row());
  }
  void append(int count) {
    // The rows are announced before rows_ changes, and count must be at least 1: with 1000 rows,
    // append(1000000) announces 1000 to 1000999.
    beginInsertRows(QModelIndex(), rows_, rows_ + count - 1);
    rows_ += count;
    endInsertRows();
  }

 private:
  int rows_ = 0;
};

class RowListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    owned = std::make_unique<RowListView>(nullptr);
    owned->setModel(&model);
    owned->setGeometry(0, 0, 300, 200);
    owned->show();
  }
  int rowHeight() { return view().visualRect(model.index(0, 0)).height(); }
  RowListView& view() { return *owned; }

  // Declared before the view, so that it is destroyed after the view that reads it.
  GrowingModel model;
  std::unique_ptr<RowListView> owned;
};

TEST_F(RowListViewTest, AppendedRowsExtendTheScrollRangeAndLieBelowEachOther) {
  model.append(1000);
  const int height = rowHeight();
  ASSERT_GT(height, 0);
  const int shown = view().viewport()->height();
  // The last scroll position puts the list's end at the viewport's bottom: rows of 20 pixels in a
  // viewport of 190 give 20000 - 190 = 19810.
  EXPECT_EQ(view().verticalScrollBar()->maximum(), 1000 * height - shown);
  model.append(1'000'000);
  EXPECT_EQ(view().verticalScrollBar()->maximum(), 1'001'000 * height - shown);
  EXPECT_EQ(view().visualRect(model.index(3, 0)).top(), 3 * height);
  EXPECT_GE(view().visualRect(model.index(3, 0)).width(), view().viewport()->width());
}

TEST_F(RowListViewTest, FindsRowsWhereverTheListIsScrolled) {
  model.append(100000);
  const int height = rowHeight();
  const QModelIndex last = model.index(99999, 0);
  view().scrollTo(last);
  const QRect rect = view().visualRect(last);
  EXPECT_TRUE(view().viewport()->rect().contains(rect)) << rect.top();
  EXPECT_EQ(view().indexAt(rect.center()), last);
  EXPECT_EQ(view().indexAt(QPoint(5, view().viewport()->height() + height * 10)), QModelIndex());
  view().scrollTo(model.index(0, 0));
  EXPECT_EQ(view().verticalScrollBar()->value(), 0);
  // Halfway down the second row: with rows of 20 pixels, y is 30 and 30 / 20 gives row 1.
  EXPECT_EQ(view().indexAt(QPoint(5, height + height / 2)), model.index(1, 0));
}

TEST_F(RowListViewTest, TheUserSelectsByPointerAndKeys) {
  model.append(50);
  const int height = rowHeight();
  QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(10, 2 * height + height / 2));
  EXPECT_EQ(view().currentIndex().row(), 2);
  EXPECT_TRUE(view().selectionModel()->isSelected(model.index(2, 0)));
  view().setFocus();
  QTest::keyClick(&view(), Qt::Key_Down);
  EXPECT_EQ(view().currentIndex().row(), 3);
  QTest::keyClick(&view(), Qt::Key_End);
  EXPECT_EQ(view().currentIndex().row(), 49);
  EXPECT_TRUE(view().viewport()->rect().contains(view().visualRect(view().currentIndex())));
  // The keys moved the selection along with the current row and left nothing selected behind.
  EXPECT_EQ(view().selectionModel()->selectedIndexes().size(), 1);
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(RowListViewTest, TheScrollBarRepaintsOnlyWhenItsLookChanges) {
  QScrollBar* bar = view().verticalScrollBar();
  PaintCounter counter(bar);
  auto paintsAfter = [&](const std::function<void()>& change) {
    counter.paints = 0;
    change();
    // Updates that the change requested arrive as paint events here; a count taken earlier would
    // miss them.
    QApplication::processEvents();
    return counter.paints;
  };
  // A short list that grows: the slider shortens.
  EXPECT_GT(paintsAfter([&] { model.append(20); }), 0);
  // A hidden bar gets no paints, and the zero counts below would then prove nothing.
  ASSERT_TRUE(bar->isVisible());
  EXPECT_GT(paintsAfter([&] { model.append(20); }), 0);
  // A long list that grows: the slider stays as it is, at its least length.
  paintsAfter([&] { model.append(100000); });
  EXPECT_EQ(paintsAfter([&] { model.append(1000); }), 0);
  EXPECT_EQ(paintsAfter([&] { model.append(1000); }), 0);
  // Scrolled, and at the end, it shows each change again.
  EXPECT_GT(paintsAfter([&] { bar->setValue(bar->maximum()); }), 0);
  // The value stays where it was while the maximum grows, so the bar is no longer at its end.
  EXPECT_GT(paintsAfter([&] { model.append(1000); }), 0);
  // The rows appended above: 20 + 20 + 100000 + 3 * 1000.
  EXPECT_EQ(bar->maximum(), 103040 * rowHeight() - view().viewport()->height());
}

}  // namespace
}  // namespace qm::kernel
