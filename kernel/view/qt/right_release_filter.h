// Raises a list box's event -5 when the right button is released over it
// or the keyboard asks for its context menu (the Menu key, Shift+F10),
// with the position in the list and the modifier state, and notes where on
// the screen, for a pop-up menu the handler may show.
#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>

#include "kernel/core/runtime.h"

namespace qm::kernel {

class RightReleaseFilter : public QObject {
 public:
  // `releasedAt` receives the global position of every right-button release.
  RightReleaseFilter(Runtime& runtime, uint32_t unit, QPoint& releasedAt, QObject* parent)
      : QObject(parent), runtime_(runtime), unit_(unit), releasedAt_(releasedAt) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void raiseOverCurrentRow(Qt::KeyboardModifiers modifiers);

  Runtime& runtime_;
  uint32_t unit_;
  QPoint& releasedAt_;
};

}  // namespace qm::kernel
