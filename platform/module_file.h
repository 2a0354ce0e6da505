// Writing an unpacked runtime module into its private directory.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/private_temp_dir.h"

namespace qm {

// Puts `content` into the file `name` of `directory`.
//
// A module may be mapped by a running process (a kernel loaded by another
// instance), and truncating a mapped library in place crashes that process.
// So the bytes go to a new file in the same directory, which is then renamed
// over the old name: whoever maps the old file keeps it. A file that already
// holds exactly these bytes is left as it is.
//
// Returns false when the file could not be written; nothing is left behind then.
// REQUIRES: `name` is one plain file name.
bool installModuleFile(const PrivateDirectory& directory, const std::string& name,
                       std::span<const std::byte> content);

}  // namespace qm
