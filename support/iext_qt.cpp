// The transparent label on the Qt widgets: a QLabel without a background of
// its own.
#include <QLabel>

#include "support/transparent_label_view.h"

namespace qm::support {

void* createTransparentLabel(void* parent, const qm_unit_view_info* info) {
  auto* label = new QLabel(QString::fromUtf8(info->text), static_cast<QWidget*>(parent));
  label->setAutoFillBackground(false);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setGeometry(info->left, info->top, info->width, info->height);
  label->setVisible(info->shown != 0);
  return label;
}

}  // namespace qm::support
