// A list's vertical scroll bar, which repaints only when what it shows
// changes. While a scan appends thousands of rows a second, the slider of a
// long list stays at its least length at the top, yet each new range would
// repaint the whole bar. Its groove and slider are gradients as tall as the
// bar, which it paints in bands (banded_paint.h), so that the raster
// engine's thread pool, whose threads wait for cores the scan keeps busy,
// never holds up the window's thread.
#pragma once

#include <QScrollBar>
#include <optional>

namespace qm::kernel {

class SteadyScrollBar : public QScrollBar {
 public:
  explicit SteadyScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a range change can alter: the slider's place and length, and
  // whether either end is reached (which enables the buttons there).
  struct Look {
    QRect slider;
    bool atMinimum;
    bool atMaximum;
    bool operator==(const Look&) const = default;
  };
  Look look() const;

  std::optional<Look> painted_;
};

}  // namespace qm::kernel
