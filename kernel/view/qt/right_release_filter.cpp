#include "kernel/view/qt/right_release_filter.h"

#include <QMouseEvent>

#include "kernel/core/cells.h"

namespace qm::kernel {
namespace {

// The modifier state delivered with a pointer event: shift 1, control 2, alt 4.
int32_t modifierState(Qt::KeyboardModifiers modifiers) {
  int32_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= 1;
  if (modifiers & Qt::ControlModifier) state |= 2;
  if (modifiers & Qt::AltModifier) state |= 4;
  return state;
}

}  // namespace

bool RightReleaseFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      QPoint at = mouse->position().toPoint();
      releasedAt_ = mouse->globalPosition().toPoint();
      const qm_cell args[3] = {integerCell(at.x()), integerCell(at.y()),
                               integerCell(modifierState(mouse->modifiers()))};
      runtime_.raiseEvent(unit_, QM_EVENT_RIGHT_RELEASE, 3, args);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qm::kernel
