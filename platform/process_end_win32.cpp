#include <windows.h>

#include <cstdio>

#include "platform/process_end.h"

namespace qm::platform {

void endProcessNow(int status) {
  std::fflush(nullptr);
  // Ends every thread where it stands and the process with them; the system
  // closes what the process held. ExitProcess would first run each module's
  // detach code with those threads already gone.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) ::Sleep(INFINITE);
}

}  // namespace qm::platform
