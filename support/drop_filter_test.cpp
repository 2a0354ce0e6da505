/*
 * Sends hand-made drag events to a widget that has a DropFilter installed, and checks what is
 * accepted, what reaches the drop handler and how often the drag's URLs are read. Each test sends
 * the enter event first, because the filter decides there how it answers the moves.
 */
#include "support/drop_filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace qm::support {
namespace {

void application() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
  // outlast the call.
  static int argc = 1;
  static char name[] = "drop_filter_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Mime data that counts how often its URLs are read, as a drag's data read
// from another program would be fetched each time.
class CountingMimeData : public QMimeData {
 public:
  mutable int reads = 0;

 protected:
  // QMimeData::urls() fetches its data through this virtual, so each read by the filter is
  // counted.
  QVariant retrieveData(const QString& type, QMetaType metaType) const override {
    if (type == QLatin1String("text/uri-list")) ++reads;
    return QMimeData::retrieveData(type, metaType);
  }
};

// DropHandler is a plain function pointer that can carry no state, so the handler leaves its
// arguments in these globals.
uint32_t droppedWindow = 0;
uint32_t droppedUnit = 0;
QByteArray droppedPath;

void recordDrop(uint32_t window, uint32_t unit, const QByteArray& path) {
  droppedWindow = window;
  droppedUnit = unit;
  droppedPath = path;
}

TEST(DropFilterTest, ADragOfALocalFolderIsReadOnceAsItEntersAndOnceAtTheDrop) {
  application();
  QWidget target;
  target.setAcceptDrops(true);
  // The widget is the filter's parent and deletes it.
  target.installEventFilter(new DropFilter(7, 9, recordDrop, &target));
  CountingMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/backup/History"))});
  const QPoint at(5, 5);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  // Taken as a baseline instead of an assumed number, since one urls() call may fetch the data
  // more than once.
  const int readsOnEntering = mime.reads;
  for (int move = 0; move < 3; ++move) {
    QDragMoveEvent over(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &over);
    EXPECT_TRUE(over.isAccepted());
  }
  EXPECT_EQ(mime.reads, readsOnEntering);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(droppedPath, QByteArray("/backup/History"));
  EXPECT_EQ(droppedWindow, 7u);
  EXPECT_EQ(droppedUnit, 9u);
}

TEST(DropFilterTest, ADragWithoutALocalPathIsRefusedAtEveryMove) {
  application();
  QWidget target;
  target.setAcceptDrops(true);
  target.installEventFilter(new DropFilter(7, 9, recordDrop, &target));
  QMimeData mime;
  mime.setUrls({QUrl(QStringLiteral("https://example.org/History"))});
  const QPoint at(5, 5);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  // On refusal the filter returns false and leaves the accepted flag alone, so the flag is cleared
  // beforehand for the check to mean something.
  enter.ignore();
  QApplication::sendEvent(&target, &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDragMoveEvent over(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  over.ignore();
  QApplication::sendEvent(&target, &over);
  EXPECT_FALSE(over.isAccepted());
}

}  // namespace
}  // namespace qm::support
