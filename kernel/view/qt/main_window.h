// The program's main window on screen: closing it ends the message loop.
#pragma once

#include <QWidget>

class QCloseEvent;

namespace qm::kernel {

class MainWindow : public QWidget {
 public:
  MainWindow() = default;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace qm::kernel
