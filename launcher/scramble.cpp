/*
 * XORs the body with the repeating key, eight bytes at a time and then singly; the key lies
 * outside the body, so a second call finds it unchanged and restores the data.
 */
#include "launcher/scramble.h"

#include <cstdint>
#include <cstring>

#include "launcher/payload_format.h"

namespace qm::payload {

void scramble(std::span<std::byte> payload) {
  constexpr std::size_t kKeyOffset = offsetof(PayloadHeader, key);
  // Also keeps the unsigned subtraction in the loop below from wrapping.
  if (payload.size() < sizeof(PayloadHeader)) return;
  const std::byte key[4] = {payload[kKeyOffset], payload[kKeyOffset + 1], payload[kKeyOffset + 2],
                            payload[kKeyOffset + 3]};
  static_assert(sizeof(PayloadHeader) % 4 == 0);
  // The body starts at a multiple of 4, so every 8 bytes from there take the
  // key bytes 1, 2, 3, 0, 1, 2, 3, 0: one 64-bit mask.
  std::byte pattern[8];
  for (std::size_t index = 0; index < 8; ++index) pattern[index] = key[(index + 1) % 4];
  std::uint64_t mask = 0;
  std::memcpy(&mask, pattern, sizeof mask);
  std::size_t offset = sizeof(PayloadHeader);
  for (; payload.size() - offset >= sizeof mask; offset += sizeof mask) {
    std::uint64_t word = 0;
    std::memcpy(&word, payload.data() + offset, sizeof word);
    word ^= mask;
    std::memcpy(payload.data() + offset, &word, sizeof word);
  }
  // With 31 bytes, the words cover offsets 12 to 27, and 28 to 30 take key bytes 1, 2, 3 here.
  for (; offset < payload.size(); ++offset) payload[offset] ^= key[(offset + 1) % 4];
}

}  // namespace qm::payload
