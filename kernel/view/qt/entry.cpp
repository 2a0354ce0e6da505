// The kernel module's exports: GetNewSock hands out the kernel entry, which
// runs the program image with the Qt view.
#include <QApplication>
#include <QMessageBox>

#include "kernel/view/desktop_languages.h"
#include "kernel/core/fatal.h"
#include "kernel/core/image_binding.h"
#include "kernel/view/qt/qt_application.h"
#include "kernel/view/qt/qt_view.h"
#include "kernel/core/start_folder.h"
#include "kernel/core/support_loader.h"
#include "platform/large_blocks.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "runtime/runtime_abi.h"

namespace {

void kernelEntry(uintptr_t imageAddress) {
  qm::platform::endUncaughtOutOfMemoryWithMessage("Quillmark");
  qm::platform::returnLargeBlocksWhenFreed();
  // Static because QApplication keeps using argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "quillmark";
  static char* argv[] = {name, nullptr};
  // Opened before prepareRun, because the error box below needs an application.
  const auto application = qm::kernel::openApplication(argc, argv);
  auto run = qm::kernel::prepareRun(imageAddress, qm::kernel::kernelFolder());
  if (!run) {
    // No window exists yet: the box stands on its own.
    QMessageBox::critical(nullptr, QStringLiteral("Quillmark"),
                          QString::fromStdString(run.error().message));
    // run holds an error here and is dereferenced below, so control must not go on past this call.
    qm::kernel::endWithFatalError(run.error().message);
  }
  qm::kernel::Runtime& runtime = **run;
  // Languages, start folder, view and settings are all handed to the runtime before the program
  // starts.
  runtime.setDesktopLanguages(qm::kernel::desktopLanguages());
  if (auto folder = qm::kernel::startFolderOf(qm::platform::ownArguments()))
    runtime.setStartFolder(std::move(*folder));
  qm::kernel::warnWhenFontsCannotDraw(runtime.program().window);
  runtime.setView(std::make_unique<qm::kernel::QtView>(runtime));
  runtime.setSettings(qm::kernel::userSettings());
  runtime.runProgramToItsEnd();
}

}  // namespace

extern "C" QM_EXPORT uintptr_t GetNewSock(uint32_t interfaceNumber) {
  // A caller that asks for another interface number gets 0 instead of an address.
  if (interfaceNumber != QM_KERNEL_INTERFACE) return 0;
  // The static_cast makes the compiler check kernelEntry's signature, which reinterpret_cast alone
  // would not do.
  return reinterpret_cast<uintptr_t>(static_cast<qm_kernel_entry>(kernelEntry));
}
