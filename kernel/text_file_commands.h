// The kernel commands over text, numbers and files, and the directory-search
// services: the Qt-free part of the kernel, on top of the platform layer.
#pragma once

#include <cstdint>
#include <optional>

#include "kernel/cells.h"

namespace qm::kernel {

// The command's result word, or nothing for an offset that names none of these.
std::optional<uint64_t> textFileCommand(uint32_t offset, const Arguments& args);
// The service's result word, or nothing for a service number that names none of these.
std::optional<uint64_t> searchService(uint32_t service, uint32_t count, const uintptr_t* items);

}  // namespace qm::kernel
