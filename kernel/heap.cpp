#include "kernel/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/fatal.h"

namespace qm::kernel {
namespace {

[[noreturn]] void outOfMemory(std::size_t size) {
  char message[96];
  std::snprintf(message, sizeof message, "Insufficient memory! (a block of %zu bytes could not be allocated)",
                size);
  endWithFatalError(message);
}

}  // namespace

// A zero-byte request still yields a distinct block, so that a caller never
// sees null from the heap.
void* heapAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) outOfMemory(size);
  return block;
}

void* heapResize(void* block, std::size_t size) {
  void* resized = std::realloc(block, size == 0 ? 1 : size);
  if (resized == nullptr) outOfMemory(size);
  return resized;
}

void heapFree(void* block) { std::free(block); }

char* heapText(std::string_view bytes) {
  auto* text = static_cast<char*>(heapAllocate(bytes.size() + 1));
  if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = '\0';
  return text;
}

}  // namespace qm::kernel
