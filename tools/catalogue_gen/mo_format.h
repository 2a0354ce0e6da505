// The compiled message catalogue that GNU msgfmt writes (a .mo file), as far
// as the catalogue generator reads it. All integers are u32 in the writer's
// byte order; msgfmt on this project's machines writes little-endian.
//
//   header      magic, revision, string count N, the offsets of the two
//               string tables and of the hash table (not read here)
//   originals   N descriptors {length, offset} of the msgids, sorted
//   translations N descriptors {length, offset} of the msgstrs, in the same
//               order
//   strings     each at its offset, `length` bytes and a NUL after them
//
// The msgid "" holds the catalogue's header ("Language: en\n" among its
// lines). A msgid holding a NUL has plural forms, one holding 0x04 a
// context; this program's catalogues use neither.
#pragma once

#include <cstdint>

namespace qm::mo_format {

#pragma pack(push, 1)
struct Header {
  uint32_t magic;
  uint32_t revision;
  uint32_t stringCount;
  uint32_t originalsOffset;
  uint32_t translationsOffset;
  uint32_t hashSize;
  uint32_t hashOffset;
};
struct StringDescriptor {
  uint32_t length;
  uint32_t offset;
};
#pragma pack(pop)
static_assert(sizeof(Header) == 28);
static_assert(sizeof(StringDescriptor) == 8);

inline constexpr uint32_t kMagic = 0x950412DE;
// Major revisions 0 and 1 share this layout.
inline constexpr uint32_t kLastMajorRevision = 1;
inline constexpr char kPluralSeparator = '\0';
inline constexpr char kContextSeparator = '\x04';

}  // namespace qm::mo_format
