// The heap shared by the program image and the runtime. Every text value,
// array and text result lives here, whichever module allocated it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace qm::kernel {

// Never returns null: when memory runs out the process ends with a message.
// Safe to call from any thread.
void* heapAllocate(std::size_t size);
void* heapResize(void* block, std::size_t size);
void heapFree(void* block);

// A new NUL-terminated heap text holding `bytes`. Caller owns the result.
char* heapText(std::string_view bytes);

struct HeapDeleter {
  void operator()(void* block) const { heapFree(block); }
};
using HeapText = std::unique_ptr<char, HeapDeleter>;

}  // namespace qm::kernel
