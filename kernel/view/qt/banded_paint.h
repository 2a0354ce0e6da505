// Paints a widget in bands of a few pixel rows. Qt's raster engine hands
// a fill of more than 95 rows (a gradient, an antialiased shape, an image)
// to its thread pool in pieces and waits for all of them; while a scan
// keeps every core busy, each piece waits for a core, and the window's
// thread with it. A band is low enough that every fill in it stays on the
// calling thread, and the widget paints exactly what it would in one go.
#pragma once

#include <functional>

class QWidget;

namespace qm::kernel {

// Pixel rows a band spans: an antialiased edge adds spans to a row, so a
// band of this height gives the raster engine fewer than 96 spans to fill.
inline constexpr int kPaintBandRows = 16;

// Calls `paint` once for each band of the region being painted on `widget`
// (from its paint event), with the painting clipped to that band; `paint`
// opens its own painter on `widget`, as a paint event does.
void paintInBands(QWidget& widget, const std::function<void()>& paint);

}  // namespace qm::kernel
