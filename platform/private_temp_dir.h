// Private directories for the unpacked runtime modules.
//
// The launcher writes shared libraries that it then loads and runs, so the
// folders that hold them must be out of reach of other users: a folder that
// someone else could write to, or a symbolic link someone else planted, would
// let them put their code in our process. Every folder is therefore opened
// without following a symbolic link in its last component and accepted only
// when it is a directory owned by the user with no group or other access.
// The checks run on the open descriptor, and module files are created and
// loaded relative to it, so nothing can be swapped in between the check and
// the use.
//
// The base folder is $XDG_RUNTIME_DIR when that is the user's own private
// folder (the desktop session's). A value that is not (relative, missing,
// someone else's after `su`, open to others) is passed over with a warning,
// and "quillmark-<uid>" under $TMPDIR (or /tmp) is used, created with mode
// 0700. Should someone else have put something under that name (their own
// folder, one open to all, a link, a file), it is passed over with a warning
// as well and this start makes a new private folder beside it with mkdtemp:
// a squatter cannot keep the program from starting.
//
// Every refusal names the folder: "<message> (<folder>: <reason>)".
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>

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

// Told one line for each folder that was passed over.
using FolderWarning = std::function<void(const std::string&)>;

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
  friend Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment&, uid_t,
                                                           const DirectoryMessages&,
                                                           const FolderWarning&);

  // Why a folder was not accepted.
  struct Refusal {
    std::string path;
    bool notPrivate;     // false: it could not be created or opened
    std::string reason;  // "owned by user 1001", "No such file or directory"
    Error toError(const DirectoryMessages& messages) const;
  };
  using Checked = std::variant<PrivateDirectory, Refusal>;

  PrivateDirectory(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  static Checked openChecked(const std::string& path, uid_t owner);
  // Creates `name` in the directory `parentFd` (at `parentPath`) unless it
  // exists, then opens and checks it.
  static Checked createIn(int parentFd, const std::string& parentPath, const std::string& name,
                          uid_t owner);
  // Opens `name` in `parentFd` (the whole path when `parentFd` is AT_FDCWD)
  // and checks it.
  static Checked openIn(int parentFd, const std::string& name, std::string path, uid_t owner);
  static Result<PrivateDirectory> toResult(Checked checked, const DirectoryMessages& messages);

  std::string path_;
  UniqueFd fd_;
};

// Opens (creating it under the temporary folder when needed) the user's
// private base folder; `warn` hears of every folder passed over.
Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment& environment,
                                                  uid_t owner, const DirectoryMessages& messages,
                                                  const FolderWarning& warn);

}  // namespace qm
