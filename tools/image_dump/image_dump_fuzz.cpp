// libFuzzer target: the path of `quillmark-image` over a file's bytes. An
// executable's image section is looked up in its ELF section headers and
// dumped with its field width; any other block is dumped as a raw image of
// either width. Every option is on, so that the whole dump is written.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/image_dump/elf_image.h"
#include "tools/image_dump/image_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> file(reinterpret_cast<const std::byte*>(data), size);
  const qm::DumpOptions everything{.listFixups = true, .constItems = true};
  qm::platform::MemoryInputFile input(file);
  if (qm::isElf(input)) {
    auto embedded = qm::findElfImage(input);
    if (embedded) static_cast<void>(qm::dumpImage(embedded->block, embedded->width, everything));
    return 0;
  }
  for (qm::FieldWidth width : {qm::FieldWidth::k32Bit, qm::FieldWidth::k64Bit}) {
    static_cast<void>(qm::dumpImage(file, width, everything));
  }
  return 0;
}
