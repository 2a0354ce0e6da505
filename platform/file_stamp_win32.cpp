/*
 * Answers every entry with no stamp and the clock with zero.
 */
#include "platform/file_stamp.h"

namespace qm::platform {

std::optional<FileStamp> stampOfEntry(NativeFolder, const std::string&) { return std::nullopt; }

std::int64_t fileClockNow() { return 0; }

}  // namespace qm::platform
