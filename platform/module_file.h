// Writing an unpacked runtime module into its private directory.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/private_temp_dir.h"
#include "platform/result.h"

namespace qm {

// Puts `content` into the file `name` of `directory`.
//
// A module may be mapped by a running process (a kernel loaded by another
// instance), and truncating a mapped library in place crashes that process.
// So the bytes go to a new hidden file ".qm-unpack-<pid>-<n>" in the same
// directory, which is then renamed over the old name: whoever maps the old
// file keeps it. An existing file is kept only when it is a regular file
// holding exactly these bytes; it is opened without following a link and
// without blocking, so a FIFO under the name is simply replaced.
//
// The error is the cause, as the system says it ("No space left on device");
// nothing is left behind then.
// REQUIRES: `name` is one plain file name.
Status installModuleFile(const PrivateDirectory& directory, const std::string& name,
                         std::span<const std::byte> content);

// Removes the hidden files that installModuleFile() left in `directory` when
// its process was killed in the middle: those of processes no longer running.
void removeStaleScratchFiles(const PrivateDirectory& directory);

}  // namespace qm
