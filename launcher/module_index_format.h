// The module index: the name, size and checksum of every module record in
// the payload, readable without unscrambling or inflating anything, so that
// every start can check the unpacked module files byte for byte and unpack
// only when one of them differs.
//
// All integers are little-endian. The index lies in the executable's tail
// right before the payload (launcher/payload_format.h):
//
//   executable proper
//   module index        moduleCount entries, then a ModuleIndexFooter
//   payload
//   trailer
//
// Each entry is a ModuleIndexEntry followed by `nameLength` bytes of the
// record's name (one plain file name, no NUL). The entries list the
// payload's records in their order, every record once, so that the kernel
// module is found among them by the payload's own rule (the last one named
// "krnln.fnr" or "krnln.fne", ASCII case ignored).
//
// A checksum is zlib's CRC-32 of the module's content bytes (initial value
// 0); `entriesCheck` is the CRC-32 of all the entries' bytes. A tail whose
// bytes before the payload do not end in a footer with this magic, or whose
// entries do not fit or do not match their check, has no index: its modules
// are then checked against the inflated payload itself at every start.
#pragma once

#include <bit>
#include <cstdint>

namespace qm::payload {

static_assert(std::endian::native == std::endian::little,
              "the module index's structs are read in place from little-endian bytes");

inline constexpr std::uint32_t kModuleIndexMagic = 0x58494D51u;  // "QMIX"
// An index is small; a footer that claims more is not one.
inline constexpr std::uint32_t kMaximumModuleIndexEntriesSize = 64 * 1024;

struct [[gnu::packed]] ModuleIndexEntry {
  std::uint32_t size;      // content bytes
  std::uint32_t checksum;  // CRC-32 of the content
  std::uint32_t nameLength;
};
static_assert(sizeof(ModuleIndexEntry) == 12);

struct [[gnu::packed]] ModuleIndexFooter {
  std::uint32_t entriesSize;  // bytes of all entries, names included
  std::uint32_t moduleCount;
  std::uint32_t entriesCheck;  // CRC-32 of the entries' bytes
  std::uint32_t magic;         // kModuleIndexMagic
};
static_assert(sizeof(ModuleIndexFooter) == 16);

}  // namespace qm::payload
