// The module (the executable or a DLL) whose code asks. An inline function:
// every module that includes this header has a copy of its own, and the
// copy's address lies in that module.
#pragma once

#include <windows.h>

namespace qm::platform {

// Null only when Windows cannot tell, which it always can for our own code.
inline HMODULE thisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

}  // namespace qm::platform
