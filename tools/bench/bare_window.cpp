// The yardstick for start-up: the smallest Qt Widgets program that maps a
// window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.setFixedSize(678, 515);
  window.show();
  return QApplication::exec();
}
