// Writing an unpacked runtime module into its private directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/private_temp_dir.h"
#include "base/result.h"

namespace qm::platform {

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
//
// On Windows the new file replaces the old one with MoveFileExW; a module
// that a running instance has loaded cannot be replaced, so it is left as
// it is when it holds these bytes, and otherwise the error says that it is
// in use.
// REQUIRES: `name` is one plain file name.
Status installModuleFile(const PrivateDirectory& directory, const std::string& name,
                         std::span<const std::byte> content);

// The whole content of the regular file `name` in `directory` when it is no
// longer than `maximumSize`; nothing otherwise, or when it cannot be read.
// It is opened as installModuleFile() opens an existing file. Windows, where
// the launcher keeps no record of checked modules, reads none.
std::optional<std::vector<std::byte>> readModuleFile(const PrivateDirectory& directory,
                                                     const std::string& name,
                                                     std::uint64_t maximumSize);

// Removes the file `name` from `directory`, if it is there.
void removeModuleFile(const PrivateDirectory& directory, const std::string& name);

// Removes the hidden files that installModuleFile() left in `directory` when
// its process was killed in the middle: those of processes no longer running.
void removeStaleScratchFiles(const PrivateDirectory& directory);

// The hidden file's name for process `process`, its `serial`-th.
std::string scratchFileName(std::uint64_t process, unsigned serial);
// The process ID in a scratch file's name; nothing for any other name.
std::optional<std::uint64_t> scratchFileOwner(std::string_view name);

}  // namespace qm::platform
