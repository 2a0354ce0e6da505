// The POSIX side of file identities, for the other POSIX files of the
// platform layer.
#pragma once

#include <sys/stat.h>

#include "platform/file_stamp.h"

namespace qm::platform {

// The identity that `status` describes; nothing unless it is a regular file.
std::optional<FileStamp> stampOf(const struct stat& status);

}  // namespace qm::platform
