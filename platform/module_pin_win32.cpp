// Linked into a DLL that must stay mapped once loaded (qm_stay_loaded in the
// build): when the DLL is attached, it pins itself, so that no FreeLibrary
// unloads it while a thread it started may still be running its code. What
// -z nodelete gives an ELF module.
#include <windows.h>

namespace {

bool pinThisModule();

const bool pinned = pinThisModule();

bool pinThisModule() {
  HMODULE self = nullptr;
  return ::GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
             reinterpret_cast<LPCWSTR>(&pinned), &self) != 0;
}

}  // namespace
