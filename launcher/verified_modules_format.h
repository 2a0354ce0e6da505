// The verification record: the file ".qm-verified" that the launcher keeps
// in the unpack folder beside the modules, saying that every module there
// was found to hold exactly the bytes of the payload of one executable, and
// which files those were, so that a later start of the same executable can
// load them without inflating its payload again.
//
// All integers are little-endian.
//
//   VerifiedHeader
//   moduleCount times:
//     VerifiedModuleHeader
//     name              nameLength bytes, one plain file name, no NUL
//
// nothing after the last module. The modules are listed in the order of the
// payload's records, every record once, so that the kernel module is found
// among them by the same rule as in the payload.
//
// A file's identity (platform/file_stamp.h) is its device, file number,
// size, modification and change time; a record is written only for files
// whose change time lay before the bytes were checked, and is believed only
// while every identity in it is found again.
#pragma once

#include <bit>
#include <cstdint>

namespace qm::payload {

static_assert(std::endian::native == std::endian::little,
              "the verification record's structs are read in place from little-endian bytes");

inline constexpr char kVerifiedRecordName[] = ".qm-verified";
inline constexpr std::uint32_t kVerifiedMagic = 0x52564D51u;  // "QMVR"
inline constexpr std::uint32_t kVerifiedVersion = 1;
// A record is small; anything longer is not one.
inline constexpr std::uint64_t kMaximumVerifiedRecordSize = 64 * 1024;

struct [[gnu::packed]] StoredIdentity {
  std::uint64_t device;
  std::uint64_t file;
  std::uint64_t size;
  std::int64_t modifiedNs;
  std::int64_t changedNs;
};
static_assert(sizeof(StoredIdentity) == 40);

struct [[gnu::packed]] VerifiedHeader {
  std::uint32_t magic;    // kVerifiedMagic
  std::uint32_t version;  // kVerifiedVersion
  StoredIdentity executable;
  // What the executable's payload said of itself, read without inflating it.
  std::uint32_t payloadSize;
  std::uint32_t directoryId;
  std::uint32_t unpackedSize;
  std::uint32_t streamCheck;  // the stream's last four bytes, big-endian as stored
  std::uint32_t moduleCount;
};
static_assert(sizeof(VerifiedHeader) == 68);

struct [[gnu::packed]] VerifiedModuleHeader {
  StoredIdentity identity;
  std::uint32_t nameLength;
};
static_assert(sizeof(VerifiedModuleHeader) == 44);

}  // namespace qm::payload
