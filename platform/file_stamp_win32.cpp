#include "platform/file_stamp.h"

namespace qm {

std::optional<FileStamp> stampOfEntry(NativeFolder, const std::string&) { return std::nullopt; }

std::int64_t fileClockNow() { return 0; }

}  // namespace qm
