#include "kernel/view/qt/right_release_filter.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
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

// Over the current row, or the list's top left corner when it has none.
void RightReleaseFilter::raiseOverCurrentRow(Qt::KeyboardModifiers modifiers) {
  auto* list = qobject_cast<QAbstractItemView*>(parent());
  if (list == nullptr) return;
  const QRect row = list->visualRect(list->currentIndex());
  const QPoint at = row.isValid() ? row.center() : QPoint(0, 0);
  releasedAt_ = list->viewport()->mapToGlobal(at);
  const qm_cell args[3] = {integerCell(at.x()), integerCell(at.y()),
                           integerCell(modifierState(modifiers))};
  runtime_.raiseEvent(unit_, QM_EVENT_RIGHT_RELEASE, 3, args);
}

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
  if (event->type() == QEvent::ContextMenu) {
    // The pointer's request is answered at the release above.
    auto* request = static_cast<QContextMenuEvent*>(event);
    if (request->reason() == QContextMenuEvent::Keyboard) raiseOverCurrentRow(request->modifiers());
    return true;
  }
  // Qt turns the Menu key into a request; Shift+F10 is answered here.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
      raiseOverCurrentRow(key->modifiers());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qm::kernel
