// drag_source: a small window that offers a folder to drag, the way a file
// manager does (text/uri-list, copy as the proposed action), for the desktop
// tests. It serves one drag; the test ends it once the target has taken
// the data (the data is handed over after the drop).
//
//   drag_source PATH X Y
//
// It reports on standard output, one line each: "dragging" when the drag
// starts, "action NAME" whenever the target under the pointer changes what it
// would accept (copy, move, link or ignore), and "dropped NAME" when the drag
// ends (ignore: the target refused it). Qt keeps the last action from one
// drag to the next within a process, so a process of its own for each drag
// is what makes every acceptance a reported change.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

const char* actionName(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return "copy";
    case Qt::MoveAction: return "move";
    case Qt::LinkAction: return "link";
    default: return "ignore";
  }
}

void report(const char* what, const char* name = nullptr) {
  if (name != nullptr)
    std::printf("%s %s\n", what, name);
  else
    std::printf("%s\n", what);
  std::fflush(stdout);
}

class DragSource : public QLabel {
 public:
  explicit DragSource(QString path) : QLabel(path), path_(std::move(path)) {
    setWindowTitle(QStringLiteral("drag source"));
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragged_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() <
        QApplication::startDragDistance())
      return;
    auto* offered = new QMimeData;
    offered->setUrls({QUrl::fromLocalFile(path_)});
    auto* drag = new QDrag(this);
    drag->setMimeData(offered);
    QObject::connect(drag, &QDrag::actionChanged,
                     [](Qt::DropAction action) { report("action", actionName(action)); });
    dragged_ = true;
    report("dragging");
    const Qt::DropAction result =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    report("dropped", actionName(result));
  }

 private:
  QString path_;
  QPoint pressedAt_;
  bool dragged_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: drag_source PATH X Y\n");
    return 2;
  }
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                     240, 80);
  source.show();
  return QApplication::exec();
}
