#include "launcher/scramble.h"

#include "launcher/payload_format.h"

namespace qm::payload {

void scramble(std::span<std::byte> payload) {
  constexpr std::size_t kKeyOffset = offsetof(PayloadHeader, key);
  if (payload.size() < sizeof(PayloadHeader)) return;
  const std::byte key[4] = {payload[kKeyOffset], payload[kKeyOffset + 1], payload[kKeyOffset + 2],
                            payload[kKeyOffset + 3]};
  for (std::size_t offset = sizeof(PayloadHeader); offset < payload.size(); ++offset) {
    payload[offset] ^= key[(offset + 1) % 4];
  }
}

}  // namespace qm::payload
