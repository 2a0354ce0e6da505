// What the kernel keeps of a bound program image: the window definition, the
// tables it resolves names through, and where the routine cells are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/window_description.h"

namespace qm::kernel {

struct LibraryEntry {
  std::string fileName;
  std::string identifier;  // as stored: braces and letter case as they come
  uint32_t major = 0;
  uint32_t minor = 0;
};

struct DllCommand {
  std::string library;   // file name without extension, e.g. "user32"
  std::string function;  // export name, e.g. "PeekMessageA"
};

struct Program {
  WindowDescription window;
  // The code section's data: a routine is named by the code offset of its
  // routine cell there.
  const std::byte* codeData = nullptr;
  std::size_t codeSize = 0;
  uint32_t entryCodeOffset = 0;
  std::vector<LibraryEntry> libraries;  // entry 0 is the kernel itself
  std::vector<DllCommand> dllCommands;
  // The const section's empty text (const offset 0).
  const char* emptyText = "";
};

}  // namespace qm::kernel
