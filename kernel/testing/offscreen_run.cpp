#include "kernel/testing/offscreen_run.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include "kernel/core/image_binding.h"
#include "kernel/core/support_loader.h"
#include "kernel/testing/observed_view.h"

namespace qm::kernel::testing {
namespace {

// Created once and never destroyed: Qt's own objects must not outlive it.
void ensureApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "quillmark-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace

Result<int32_t> runWithQtView(uintptr_t imageAddress, const WindowScript& script,
                              std::vector<std::string> desktopLanguages) {
  ensureApplication();
  auto run = prepareRun(imageAddress, kernelFolder());
  if (!run) return run.error();
  Runtime& runtime = **run;
  runtime.setDesktopLanguages(std::move(desktopLanguages));
  auto view = std::make_unique<QtView>(runtime, QtView::Exit::ReturnToProgram);
  QtView& qtView = *view;
  runtime.setView(std::make_unique<ObservedView>(std::move(view)));
  QTimer::singleShot(0, [&] { script(runtime, qtView); });
  runtime.runEntryRoutine();
  // The run's threads use the runtime until they end; what they ask of the
  // window's thread (a message box) is still served meanwhile.
  while (runtime.threadsRunning()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  runtime.runExitRoutines();
  return runtime.exitCode();
}

int alertsGiven(Runtime& runtime) {
  return dynamic_cast<ObservedView&>(runtime.view()).alertCount();
}

}  // namespace qm::kernel::testing
