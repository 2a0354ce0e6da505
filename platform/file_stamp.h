// A file's stamp tells, without reading the file, that it is still the very
// file whose bytes were once checked: which file it is (device and file
// number) and its size, modification time and change time.
//
// The system sets a file's change time on every write to it, every change of
// its metadata and every rename, and no one but the system clock can set it
// back; a file put in its place is another file, or gets a new change time.
// So a stamp taken before a check and found again later proves that the
// file has not changed since, with one caveat: change times come from a
// clock that moves in ticks, so a change in the same tick as the one before
// it keeps the change time. A stamp is therefore trusted only when the
// file's change time lies before the tick in which its bytes were checked
// (changedBefore()): any later change then gets a later change time.
//
// Windows reports no stamp: there every start checks the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/native_types.h"

namespace qm::platform {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // the inode number
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // since the epoch
  std::int64_t changedNs = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The identity of the regular file `name` in `folder`, without following a
// link; nothing for anything else or when it cannot be found out.
// REQUIRES: `name` is one plain file name.
std::optional<FileStamp> stampOfEntry(NativeFolder folder, const std::string& name);

// The clock that change times come from, read now, in nanoseconds since the
// epoch: a check that starts after this reading may trust the identities
// whose change time is earlier (changedBefore()).
std::int64_t fileClockNow();

inline bool changedBefore(const FileStamp& identity, std::int64_t clock) {
  return identity.changedNs < clock;
}

}  // namespace qm::platform
