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
// as well and the start uses a private folder beside it,
// "quillmark-<uid>-XXXXXX": the first such folder that an earlier start made
// and that passes the same checks, or else a new one made with mkdtemp. A
// squatter cannot keep the program from starting, and the starts do not
// leave a folder each: the returned folder is locked (shared) through its
// descriptor for as long as that stays open, and every other such folder of
// ours that nobody holds locked is removed. So a caller keeps the base
// folder open for as long as it uses what is in it (the launcher: for the
// life of the process).
//
// On Windows the base folder is "Quillmark" under %LOCALAPPDATA%, created
// with a protected DACL that grants the user alone, and owned by the user
// (a folder that also lets in the system or the administrators is private
// too: they can take any folder over); folders are opened without
// following a reparse point and held open without delete sharing, so that
// nobody can rename or replace them while we use them. A name taken by
// something that is not ours is passed over the same way.
//
// Every refusal names the folder: "<message> (<folder>: <reason>)".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/native_types.h"
#include "base/result.h"

namespace qm::platform {

// The messages a caller wants for the two ways a directory can be refused.
struct DirectoryMessages {
  std::string unavailable;  // it cannot be created or opened
  std::string notPrivate;   // a symbolic link, not a directory, someone else's, or open to others
};

// Told one line for each folder that was passed over.
using FolderWarning = std::function<void(const std::string&)>;

class PrivateDirectory {
 public:
  // Opens an existing directory and checks that it is private to `owner`.
  static Result<PrivateDirectory> open(const std::string& path, const UserId& owner,
                                       const DirectoryMessages& messages);

  // Creates the directory `name` inside this one with mode 0700 unless it is
  // there already, then opens and checks it as open() does.
  // REQUIRES: `name` is one plain file name.
  Result<PrivateDirectory> createChild(const std::string& name, const UserId& owner,
                                       const DirectoryMessages& messages) const;

  // Opens the existing directory `name` inside this one and checks it as
  // open() does; nothing is created.
  // REQUIRES: `name` is one plain file name.
  Result<PrivateDirectory> openChild(const std::string& name, const UserId& owner,
                                     const DirectoryMessages& messages) const;

  const std::string& path() const { return path_; }
  // The path of the entry `name` in this directory, with the system's
  // separator.
  std::string pathOf(const std::string& name) const;
  NativeFolder descriptor() const { return fd_.get(); }
  // Leaves the folder open for the rest of the process.
  NativeFolder keepOpen() && { return fd_.release(); }

 private:
  friend Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment&,
                                                           const UserId&, const DirectoryMessages&,
                                                           const FolderWarning&);

  // Why a folder was not accepted.
  struct Refusal {
    std::string path;
    bool notPrivate;     // false: it could not be created or opened
    std::string reason;  // "owned by user 1001", "No such file or directory"
    Error toError(const DirectoryMessages& messages) const;
  };
  using Checked = std::variant<PrivateDirectory, Refusal>;

  PrivateDirectory(std::string path, OwnedFolder fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  static Checked openChecked(const std::string& path, const UserId& owner);
  // Creates `name` in the directory `parentFd` (at `parentPath`) unless it
  // exists, then opens and checks it.
  static Checked createIn(NativeFolder parentFd, const std::string& parentPath,
                          const std::string& name, const UserId& owner);
  // Opens `name` in `parentFd` (the whole path when `parentFd` is AT_FDCWD)
  // and checks it.
  static Checked openIn(NativeFolder parentFd, const std::string& name, std::string path,
                        const UserId& owner);
  static Result<PrivateDirectory> toResult(Checked checked, const DirectoryMessages& messages);
  // The folder beside the squatted name `perUser` in `sharedFd` (at
  // `shared`): one that an earlier start made, or a new one.
  static Result<PrivateDirectory> folderBeside(NativeFolder sharedFd, const std::string& shared,
                                               const std::string& perUser, const UserId& owner,
                                               const DirectoryMessages& messages);

  std::string path_;
  OwnedFolder fd_;
};

// Opens (creating it under the temporary folder when needed) the user's
// private base folder; `warn` hears of every folder passed over.
Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment& environment,
                                                  const UserId& owner,
                                                  const DirectoryMessages& messages,
                                                  const FolderWarning& warn);

}  // namespace qm::platform
