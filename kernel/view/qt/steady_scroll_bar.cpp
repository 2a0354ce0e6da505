/*
 * Paints record the look they draw, and a range change that leaves that look as it is goes no
 * further than sliderChange.
 */
#include "kernel/view/qt/steady_scroll_bar.h"

#include <QStyleOptionSlider>

#include "kernel/view/qt/banded_paint.h"

namespace qm::kernel {

void SteadyScrollBar::sliderChange(SliderChange change) {
  // Before the first paint nothing is recorded, so range changes pass on as usual.
  if (change == SliderRangeChange && painted_ && *painted_ == look()) return;
  QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = look();
  paintInBands(*this, [this, event] { QScrollBar::paintEvent(event); });
}

SteadyScrollBar::Look SteadyScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
          value() == minimum(), value() == maximum()};
}

}  // namespace qm::kernel
