// The drop-target library on the Qt widgets: a drop filter on the unit's
// widget (on a scroll area's viewport, where its drags arrive).
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QWidget>

#include "support/drop_filter.h"
#include "support/drop_target_view.h"

namespace qm::support {
namespace {

void deliverDroppedBytes(uint32_t window, uint32_t unit, const QByteArray& path) {
  deliverDroppedPath(window, unit,
                     std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

}  // namespace

void watchForDrops(uint32_t window, uint32_t unit, void* view) {
  auto* widget = static_cast<QWidget*>(view);
  auto* area = qobject_cast<QAbstractScrollArea*>(widget);
  QWidget* target = area != nullptr ? area->viewport() : widget;
  widget->setAcceptDrops(true);
  target->setAcceptDrops(true);
  target->installEventFilter(new DropFilter(window, unit, deliverDroppedBytes, target));
}

}  // namespace qm::support
