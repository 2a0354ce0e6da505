/*
 * Accepts the close and asks Qt to quit, whatever other windows are open.
 */
#include "kernel/view/qt/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace qm::kernel {

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::quit();
}

}  // namespace qm::kernel
