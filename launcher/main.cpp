// The shipped executable's entry point.
//
// The program image lives in the executable's own section "qm_image"; the
// linker marks its start with __start_qm_image. The section is required: an
// executable assembled without an image does not link.
#include <cstdint>

#include "launcher/launch.h"
#include "platform/dynamic_library.h"

extern "C" char __start_qm_image[];

int main() {
  qm::platform::restrictLibrarySearchToSystem();
  qm::SystemLauncherPlatform platform;
  return qm::runLauncher(platform, reinterpret_cast<std::uintptr_t>(__start_qm_image));
}
