// The payload that the executable carries at its tail: the runtime modules,
// scrambled and compressed.
//
// All integers are little-endian.
//
//   executable proper   from offset 0; the launcher assumes nothing about it
//   module index        optional: the records' names, sizes and checksums,
//                       for checking unpacked modules without inflating
//                       (launcher/module_index_format.h)
//   payload             the `payloadSize` bytes just before the trailer
//   trailer             the last 8 bytes of the file (Trailer)
//
// The payload starts with a PayloadHeader. The rest of it, the body, is
// scrambled: the byte at payload offset j (j >= 12) is XORed with the key byte
// at payload offset 8 + ((j + 1) mod 4), so the first body byte takes key byte
// 1, the fourth takes key byte 0. Unscrambled, the body holds
//
//   directory name      bytes up to and including the first NUL; a lone NUL
//                       names no directory, and the unpack folder is then
//                       "E_N" + the directory ID in upper-case hex
//   PackedBlockHeader
//   compressed stream   every remaining byte: one zlib stream (RFC 1950)
//
// The stream inflates to at most `unpackedSize` bytes of module records, one
// after another with nothing between or after them:
//
//   name      one plain file name, NUL-terminated
//   size      u32, the number of content bytes
//   content   the module file exactly as it is written to disk
//
// The kernel module is the last record named "krnln.fnr" or "krnln.fne",
// ignoring the case of ASCII letters.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qm::payload {

static_assert(std::endian::native == std::endian::little,
              "the payload structs are read in place from little-endian bytes");

inline constexpr std::uint32_t kMagic = 0x829AB7A5u;
inline constexpr std::uint32_t kPackedBlockMagic = 0x033E0F0Du;

// The trailer must start at least this far into the file.
inline constexpr std::uint64_t kMinimumTrailerOffset = 1000;

struct [[gnu::packed]] Trailer {
  std::uint32_t payloadSize;  // signed; 4 <= size < trailer offset
  std::uint32_t magic;        // kMagic
};
static_assert(sizeof(Trailer) == 8);

struct [[gnu::packed]] PayloadHeader {
  std::uint32_t magic;  // kMagic
  std::uint32_t directoryId;
  std::uint8_t key[4];
};
static_assert(sizeof(PayloadHeader) == 12);

struct [[gnu::packed]] PackedBlockHeader {
  std::uint32_t magic;         // kPackedBlockMagic
  std::uint32_t unpackedSize;  // signed, above 0
};
static_assert(sizeof(PackedBlockHeader) == 8);

}  // namespace qm::payload
