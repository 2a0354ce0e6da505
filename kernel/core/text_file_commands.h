// The kernel commands over text, numbers and files, and the directory-search
// services: the Qt-free part of the kernel, on top of the platform layer.
#pragma once

#include <cstdint>
#include <optional>

#include "kernel/core/cells.h"

namespace qm::kernel {

// The commands, each reading its cells and giving its result word. The kernel
// command table (commands.h) names them by offset.
uint64_t integerQuotientCommand(const Arguments& args);
uint64_t remainderCommand(const Arguments& args);
uint64_t magnitudeCommand(const Arguments& args);
uint64_t textLengthCommand(const Arguments& args);
uint64_t leftTextCommand(const Arguments& args);
uint64_t rightTextCommand(const Arguments& args);
uint64_t middleTextCommand(const Arguments& args);
uint64_t findTextCommand(const Arguments& args);
uint64_t findSubTextCommand(const Arguments& args);
uint64_t integerToTextCommand(const Arguments& args);
uint64_t replaceTextCommand(const Arguments& args);
// The text's integer; the kernel's "to integer" takes a subroutine pointer itself.
uint64_t textToIntegerCommand(const Arguments& args);
uint64_t deleteFileCommand(const Arguments& args);
uint64_t fileExistsCommand(const Arguments& args);
uint64_t fileSizeCommand(const Arguments& args);
// The size in bytes of the file at `path` (the program's code page), as the
// file size command gives it: from the held run's reading below its folder;
// -1 when no file is there.
int64_t fileSizeAt(std::string_view path);

// The service's result word, or nothing for a service number that names none of these.
std::optional<uint64_t> searchService(uint32_t service, uint32_t count, const uintptr_t* items);

}  // namespace qm::kernel
