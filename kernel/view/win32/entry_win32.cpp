// The kernel module's exports on Windows: GetNewSock hands out the kernel
// entry, which runs the program image with the Win32 view.
#include <windows.h>

#include "kernel/view/desktop_languages.h"
#include "kernel/core/fatal.h"
#include "kernel/core/image_binding.h"
#include "kernel/core/start_folder.h"
#include "kernel/core/support_loader.h"
#include "kernel/view/win32/win32_view.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "platform/wide_text_win32.h"
#include "runtime/runtime_abi.h"

namespace {

// No window exists yet: the box stands on its own.
[[noreturn]] void endBeforeTheWindow(const std::string& message) {
  ::MessageBoxW(nullptr, qm::platform::toWide(message).c_str(), L"Quillmark", MB_OK | MB_ICONERROR);
  qm::kernel::endWithFatalError(message);
}

// Runs the program from start to end on the calling thread. A failed prepareRun or window creation
// ends the process here; after setView the runtime owns the view.
void kernelEntry(uintptr_t imageAddress) {
  qm::platform::endUncaughtOutOfMemoryWithMessage("Quillmark");
  // Before the view is made: its list boxes create tool tips, whose window class comes from the
  // common controls.
  qm::kernel::Win32View::loadCommonControls();
  auto run = qm::kernel::prepareRun(imageAddress, qm::kernel::kernelFolder());
  if (!run) endBeforeTheWindow(run.error().message);
  qm::kernel::Runtime& runtime = **run;
  runtime.setDesktopLanguages(qm::kernel::desktopLanguages());
  if (auto folder = qm::kernel::startFolderOf(qm::platform::ownArguments()))
    runtime.setStartFolder(std::move(*folder));
  auto view = std::make_unique<qm::kernel::Win32View>(runtime);
  // A constructor returns no status, so a null window is the sign that creation failed.
  if (view->window() == nullptr)
    endBeforeTheWindow("The window could not be created: " +
                       qm::platform::systemErrorText(view->creationError()));
  runtime.setView(std::move(view));
  runtime.setSettings(qm::kernel::userSettings());
  runtime.runProgramToItsEnd();
}

}  // namespace

extern "C" QM_EXPORT uintptr_t GetNewSock(uint32_t interfaceNumber) {
  // A caller that asks for another interface number gets 0 instead of an entry it might call
  // wrongly.
  if (interfaceNumber != QM_KERNEL_INTERFACE) return 0;
  // The static_cast makes the compiler check kernelEntry's type before its address becomes a plain
  // number.
  return reinterpret_cast<uintptr_t>(static_cast<qm_kernel_entry>(kernelEntry));
}
