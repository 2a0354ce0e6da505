// libFuzzer target: any bytes, taken as an executable, through every check of
// the payload reader and the walk over the module records. Built with
// -DQM_FUZZ=ON and clang; run as
//   payload_fuzzer -max_len=65536 corpus/ ../launcher/fuzz_corpus
// (with a scratch corpus folder first, so that the checked-in seeds stay small).
#include <cstddef>
#include <cstdint>

#include "launcher/payload_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto unpacked =
      qm::payload::readUnpackedPayload({reinterpret_cast<const std::byte*>(data), size});
  if (unpacked.ok()) {
    std::size_t total = 0;
    unpacked->forEachModule([&](const qm::payload::ModuleRecord& record) {
      total += record.name.size() + record.content.size();
    });
    if (total > unpacked->data().size()) __builtin_trap();
  }
  return 0;
}
