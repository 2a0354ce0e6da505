// libFuzzer entry: any byte block read as an image of either width gives an
// image or an error, and an image's window definition the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/program_image.h"
#include "image/window_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> block(reinterpret_cast<const std::byte*>(data), size);
  for (qm::FieldWidth width : {qm::FieldWidth::k32Bit, qm::FieldWidth::k64Bit}) {
    auto image = qm::ProgramImage::parse(block, width);
    if (image) static_cast<void>(image->windowDefinition());
  }
  static_cast<void>(qm::WindowDefinition::parse(block));
  return 0;
}
