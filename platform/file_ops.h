// The file operations behind the kernel's file commands. Paths are UTF-8; the
// kernel converts from the program's code page.
//
// An entry counts as a file when it is there and is not a directory, judged by
// lstat: a symbolic link is a file of its own, never its target. This is the
// same rule the directory search lists files by, so every listed name can be
// measured and deleted as what was listed.
#pragma once

#include <cstdint>
#include <string>

namespace qm::platform {

// Whether a non-directory entry is at path.
bool fileExists(const std::string& path);

// Size in bytes of the file at path (of the link itself for a symbolic link),
// or -1 when no file is there.
std::int64_t fileSize(const std::string& path);

enum class DeleteOutcome {
  Done,     // the entry was removed
  Gone,     // nothing was there
  Changed,  // there, but no longer the file that was listed, or changed since
  Failed,   // there, but could not be removed, or the path was refused
};

struct DeleteResult {
  DeleteOutcome outcome;
  std::string errorText;  // why it failed, in the system's words; empty unless Failed
};

// Removes the entry at path as given, the link itself for a symbolic link.
// Never removes a directory.
DeleteResult deleteFile(const std::string& path);

}  // namespace qm::platform
