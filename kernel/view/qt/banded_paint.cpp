#include "kernel/view/qt/banded_paint.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace qm::kernel {

void paintInBands(QWidget& widget, const std::function<void()>& paint) {
  // A painter opened on the widget in its paint event paints on the
  // engine of the window's backing store, whose system clip, in device
  // pixels, is the region this paint event covers; each painter opened on
  // that engine takes the system clip as it stands when it begins.
  QPaintEngine* engine = nullptr;
  {
    QPainter probe(&widget);
    engine = probe.paintEngine();
  }
  const QRegion whole = engine != nullptr ? engine->systemClip() : QRegion();
  const QRect bounds = whole.boundingRect();
  if (whole.isEmpty() || bounds.height() <= kPaintBandRows) {
    paint();
    return;
  }
  for (int top = bounds.top(); top <= bounds.bottom(); top += kPaintBandRows) {
    const QRegion band = whole & QRect(bounds.left(), top, bounds.width(), kPaintBandRows);
    if (band.isEmpty()) continue;
    engine->setSystemClip(band);
    paint();
  }
  engine->setSystemClip(whole);
}

}  // namespace qm::kernel
