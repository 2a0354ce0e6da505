#include "support/drop_filter.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace qm::support {

// The bytes come from the URL's percent-encoded form: a text conversion
// would turn a byte that is not UTF-8 into a replacement character, and so
// name another folder. A drag without URLs gives none; asking first whether
// it has any would read the names of all its formats from the display server
// once more.
QByteArray firstLocalPath(const QMimeData* mime) {
  if (mime == nullptr) return {};
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A URL with a host names a share on that host, as the host's file
    // system writes it.
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty()) path.prepend("//" + host.toLatin1());
    return path;
  }
  return {};
}

bool DropFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // A drag's data stays what it was when it entered; reading it from the
    // drag's source at every move would cost round trips through the display
    // server and that program each time.
    case QEvent::DragEnter:
      carriesLocalPath_ = !firstLocalPath(static_cast<QDropEvent*>(event)->mimeData()).isEmpty();
      [[fallthrough]];
    case QEvent::DragMove: {
      if (!carriesLocalPath_) return false;
      static_cast<QDropEvent*>(event)->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QByteArray path = firstLocalPath(drop->mimeData());
      if (path.isEmpty()) return false;
      drop->acceptProposedAction();
      onDrop_(window_, unit_, path);
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace qm::support
