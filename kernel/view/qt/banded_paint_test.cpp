#include "kernel/view/qt/banded_paint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <memory>

#include "kernel/view/qt/steady_scroll_bar.h"

namespace qm::kernel {
namespace {

void application() {
  static int argc = 1;
  static char name[] = "banded_paint_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// The threads of Qt's global thread pool that exist now, by the name Qt
// gives them. The raster engine's parallel fills start them.
int pooledThreads() {
  int count = 0;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
    QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)") ++count;
  }
  return count;
}

// Ends the pool's threads: Qt joins them, and the system lets them go
// a moment later.
bool endPooledThreads() {
  QThreadPool::globalInstance()->waitForDone();
  for (int wait = 0; wait < 5000 && pooledThreads() > 0; ++wait) QThread::usleep(1000);
  return pooledThreads() == 0;
}

// Paints as tall a gradient and antialiased shape as the widget, in bands or
// in one go.
class TallPaint : public QWidget {
 public:
  explicit TallPaint(bool inBands) : inBands_(inBands) { resize(60, 400); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (inBands_)
      paintInBands(*this, [this] { paint(); });
    else
      paint();
  }

 private:
  void paint() {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath slider;
    slider.addRoundedRect(QRectF(rect()).adjusted(5.5, 20.5, -5.5, -20.5), 6, 6);
    painter.setPen(QPen(Qt::black, 1.3));
    painter.setBrush(QColor(200, 80, 40, 160));
    painter.drawPath(slider);
  }

  bool inBands_;
};

// Each case paints a widget taller than a band twice: in one go, which the
// pool fills, and in bands, which must look the same and leave the pool
// alone.
TEST(BandedPaintTest, PaintsWhatOneGoPaintsWithoutTheThreadPool) {
  application();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>(bool inBands)> make;
  };
  const Case cases[] = {
      {"gradient and shape", [](bool inBands) { return std::make_unique<TallPaint>(inBands); }},
      {"a list's scroll bar",
       [](bool inBands) -> std::unique_ptr<QWidget> {
         auto bar = inBands ? std::make_unique<SteadyScrollBar>(Qt::Vertical)
                            : std::make_unique<QScrollBar>(Qt::Vertical);
         bar->resize(16, 500);
         bar->setRange(0, 1000);
         bar->setPageStep(300);
         bar->setValue(400);
         return bar;
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ASSERT_TRUE(endPooledThreads());
    const QImage inOneGo = each.make(false)->grab().toImage();
    EXPECT_GT(pooledThreads(), 0) << "the fills of one go were not handed to the pool";
    ASSERT_TRUE(endPooledThreads());
    const QImage inBands = each.make(true)->grab().toImage();
    EXPECT_EQ(pooledThreads(), 0);
    EXPECT_EQ(inBands, inOneGo);
  }
}

}  // namespace
}  // namespace qm::kernel
