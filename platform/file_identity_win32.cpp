/*
 * Gives every caller no identity, so nothing here can be trusted unread.
 */
#include "platform/file_identity.h"

namespace qm {

std::optional<FileIdentity> identityOfEntry(NativeFolder, const std::string&) { return std::nullopt; }

std::int64_t fileClockNow() { return 0; }

}  // namespace qm
