// Watches one widget for drags of local files, as a file manager offers them
// (text/uri-list): such a drag is accepted, and its drop hands the first
// local path, as the file system's bytes, to the given function.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>

class QMimeData;

namespace qm::support {

// The first local path of a drag as the file system's bytes, or empty when it
// carries none.
QByteArray firstLocalPath(const QMimeData* mime);

class DropFilter : public QObject {
 public:
  using DropHandler = void (*)(uint32_t window, uint32_t unit, const QByteArray& path);

  DropFilter(uint32_t window, uint32_t unit, DropHandler onDrop, QObject* parent)
      : QObject(parent), window_(window), unit_(unit), onDrop_(onDrop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  uint32_t window_;
  uint32_t unit_;
  DropHandler onDrop_;
  bool carriesLocalPath_ = false;  // the drag over the widget, as it entered
};

}  // namespace qm::support
