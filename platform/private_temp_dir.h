// Private directories for the unpacked runtime modules.
//
// The launcher writes shared libraries that it then loads and runs, so the
// folders that hold them must be out of reach of other users: a folder that
// someone else could write to, or a symbolic link someone else planted, would
// let them put their code in our process. Every folder is therefore opened
// without following a symbolic link in its last component and accepted only
// when it is a directory owned by the user with no group or other access.
// The checks run on the open descriptor, and module files are created relative
// to it, so nothing can be swapped in between the check and the use.
//
// The base folder is $XDG_RUNTIME_DIR when it is set (the desktop session's
// private folder), otherwise "quillmark-<uid>" under $TMPDIR (or /tmp), which
// is created with mode 0700. Values that are not absolute paths are ignored.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace qm {

// The messages a caller wants for the two ways a directory can be refused.
struct DirectoryMessages {
  std::string unavailable;  // it cannot be created or opened
  std::string notPrivate;   // a symbolic link, not a directory, someone else's, or open to others
};

// Where the base folder comes from; fromProcess() reads the real environment.
struct TemporaryEnvironment {
  std::optional<std::string> xdgRuntimeDir;
  std::optional<std::string> tmpDir;

  static TemporaryEnvironment fromProcess();
};

class PrivateDirectory {
 public:
  // Opens an existing directory and checks that it is private to `owner`.
  static Result<PrivateDirectory> open(const std::string& path, uid_t owner,
                                       const DirectoryMessages& messages);

  // Creates the directory `name` inside this one with mode 0700 unless it is
  // there already, then opens and checks it as open() does.
  // REQUIRES: `name` is one plain file name.
  Result<PrivateDirectory> createChild(const std::string& name, uid_t owner,
                                       const DirectoryMessages& messages) const;

  const std::string& path() const { return path_; }
  int descriptor() const { return fd_.get(); }

 private:
  friend Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment&,
                                                           uid_t, const DirectoryMessages&);

  PrivateDirectory(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  // Creates `name` in the directory `parentFd` (at `parentPath`) unless it
  // exists, then opens and checks it.
  static Result<PrivateDirectory> createIn(int parentFd, const std::string& parentPath,
                                           const std::string& name, uid_t owner,
                                           const DirectoryMessages& messages);
  // Takes over `fd` (or, when it is negative, judges `openError`) and checks it.
  static Result<PrivateDirectory> adopt(std::string path, int fd, int openError, uid_t owner,
                                        const DirectoryMessages& messages);

  std::string path_;
  UniqueFd fd_;
};

// Opens (creating it under the temporary folder when needed) the user's
// private base folder.
Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment& environment,
                                                  uid_t owner, const DirectoryMessages& messages);

}  // namespace qm
