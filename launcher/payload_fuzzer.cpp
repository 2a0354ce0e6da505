// libFuzzer target: any bytes, taken as an executable, through every check of
// the payload reader, the module index reader and the walk over the module
// records. Built by the fuzz
// preset (cmake --preset fuzz && cmake --build --preset fuzz); run as
//   build/fuzz/bin/payload_fuzzer -max_len=65536 corpus/ launcher/fuzz_corpus
// (with a scratch corpus folder first, so that the checked-in seeds stay small).
// The other targets run the same way on their seeds, build/fuzz/fuzz_seeds/NAME.
#include <cstddef>
#include <cstdint>

#include "launcher/module_index.h"
#include "launcher/payload_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> executable(reinterpret_cast<const std::byte*>(data), size);
  qm::platform::MemoryInputFile file(executable);
  if (const auto payload = qm::payload::readPayload(file)) {
    (void)qm::payload::readModuleIndex(file, static_cast<std::uint32_t>(payload->bytes().size()));
  }
  const auto unpacked = qm::payload::readUnpackedPayload(executable);
  if (unpacked.ok()) {
    std::size_t total = 0;
    unpacked->forEachModule([&](const qm::payload::ModuleRecord& record) {
      total += record.name.size() + record.content.size();
    });
    if (total > unpacked->data().size()) __builtin_trap();
  }
  return 0;
}
