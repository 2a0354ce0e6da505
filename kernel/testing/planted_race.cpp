// Test support, built in ThreadSanitizer builds only: a data race planted in
// a task that a worker hands to the window's thread through the Qt view. The
// worker writes a count after queueing the task, the task writes it too, and
// nothing orders the two. ThreadSanitizer must report that race, naming both
// writes, and end the program with its error status
// (testing/expect_race_report.cmake checks both); a report anywhere else, at
// the hand-off itself, or none at all fails the test.
#include <QApplication>
#include <QThread>
#include <thread>

#include "kernel/view/qt/qt_view.h"
#include "kernel/testing/test_window.h"

namespace {

int sharedCount = 0;

[[gnu::noinline]] void plantedWriteOnTheWindowThread() { sharedCount = 1; }
[[gnu::noinline]] void plantedWriteOnTheWorker() { sharedCount = 2; }

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  qm::kernel::testing::TestCode code;
  qm::kernel::Runtime runtime(qm::kernel::testing::testProgram(code));
  qm::kernel::QtView view(runtime);
  bool taskRan = false;
  std::thread worker([&] {
    view.post([&] {
      plantedWriteOnTheWindowThread();
      taskRan = true;
    });
    plantedWriteOnTheWorker();
  });
  while (!taskRan) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  worker.join();
  return 0;
}
