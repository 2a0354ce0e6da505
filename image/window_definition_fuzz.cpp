// libFuzzer target: any bytes read as a form section's data give a window
// definition or an error; a definition that is read writes back to bytes
// that read as the same definition.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/window_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> block(reinterpret_cast<const std::byte*>(data), size);
  auto definition = qm::WindowDefinition::parse(block, 0x1000);
  if (!definition) return 0;
  auto written = qm::writeWindowDefinition(*definition);
  if (!written) __builtin_trap();
  auto reread = qm::WindowDefinition::parse(*written);
  if (!reread || !(*reread == *definition)) __builtin_trap();
  return 0;
}
