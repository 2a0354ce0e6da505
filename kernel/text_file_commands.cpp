#include "kernel/text_file_commands.h"

#include "kernel/runtime.h"

namespace qm::kernel {

uint64_t textFileCommand(uint32_t, const Arguments&) { return 0; }
uint64_t searchService(uint32_t, uint32_t, const uintptr_t*) { return 0; }
uint64_t Runtime::dllCommand(uint32_t, uint32_t, const uintptr_t*) { return 0; }

}  // namespace qm::kernel
