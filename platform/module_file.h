// Writing an unpacked runtime module into its private directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A module file opened for reading, so that its bytes can be checked and the
// library then loaded through this same open file
// (DynamicLibrary::loadOpenFile): what is loaded is the file that was read,
// whatever is put under its name meanwhile. On Windows, which loads by path,
// the file is held without write or delete sharing while it is open.
class OpenModuleFile {
 public:
  // The regular file `name` in `directory`, opened as installModuleFile()
  // opens an existing file; nothing when there is none, it is something
  // else, or it cannot be opened.
  // REQUIRES: `name` is one plain file name.
  static std::optional<OpenModuleFile> open(const PrivateDirectory& directory,
                                            const std::string& name);

  // The length the file had when it was opened.
  std::uint64_t size() const { return size_; }
  // Reads the file from its start, piece by piece, handing each piece to
  // `consume`; false when a read fails or the file turns out shorter or
  // longer than size().
  bool readAll(const std::function<void(std::span<const std::byte>)>& consume) const;
  // The open file, for loading it.
  OwnedFile release() && { return std::move(file_); }

 private:
  OpenModuleFile(OwnedFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  OwnedFile file_;
  std::uint64_t size_;
};

// Removes the hidden files that installModuleFile() left in `directory` when
// its process was killed in the middle: those of processes no longer running.
void removeStaleScratchFiles(const PrivateDirectory& directory);

// The hidden file's name for process `process`, its `serial`-th.
std::string scratchFileName(std::uint64_t process, unsigned serial);
// The process ID in a scratch file's name; nothing for any other name.
std::optional<std::uint64_t> scratchFileOwner(std::string_view name);

}  // namespace qm::platform
