#include <windows.h>

#include "platform/thread_name.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows 10 1607 and later have it; Wine and older systems may not, and a
// thread then goes without a name.
SetThreadDescriptionFunction setThreadDescription() {
  static const auto function = [] {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return SetThreadDescriptionFunction(nullptr);
    return reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")));
  }();
  return function;
}

}  // namespace

void nameThisThread(const char* name) {
  if (const auto describe = setThreadDescription())
    describe(::GetCurrentThread(), toWide(name).c_str());
}

}  // namespace qm::platform
