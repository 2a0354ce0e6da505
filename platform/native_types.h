// How the system names a user and an open folder, and where it keeps a
// user's temporary files: the few types in which the platform layer's
// headers differ between POSIX and Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include "base/unique_handle.h"
#else
#include <sys/types.h>

#include "base/unique_fd.h"
#endif

namespace qm::platform {

#ifdef _WIN32

// A user, by the text form of their security identifier ("S-1-5-21-...").
using UserId = std::string;
// An open folder: a handle opened with backup semantics.
using NativeFolder = void*;
// What a NativeFolder holds when no folder is open (INVALID_HANDLE_VALUE).
inline const NativeFolder kNoFolder =
    reinterpret_cast<NativeFolder>(static_cast<std::intptr_t>(-1));
using OwnedFolder = UniqueHandle;
using OwnedFile = UniqueHandle;
// Between a folder and a name in the paths the program shows; every
// character that separates the parts of a path.
inline constexpr char kFolderSeparator[] = "\\";
inline constexpr char kPathSeparators[] = "\\/";

// Where the private base folder is made; fromProcess() reads the real
// environment.
struct TemporaryEnvironment {
  std::optional<std::string> localAppData;  // %LOCALAPPDATA%, in UTF-8

  static TemporaryEnvironment fromProcess();
};

#else

using UserId = uid_t;
using NativeFolder = int;
inline constexpr NativeFolder kNoFolder = -1;
using OwnedFolder = UniqueFd;
using OwnedFile = UniqueFd;
inline constexpr char kFolderSeparator[] = "/";
inline constexpr char kPathSeparators[] = "/";

// Where the private base folder is looked for; fromProcess() reads the real
// environment.
struct TemporaryEnvironment {
  std::optional<std::string> xdgRuntimeDir;
  std::optional<std::string> tmpDir;

  static TemporaryEnvironment fromProcess();
};

#endif

// The user this process runs as (its effective user).
UserId currentUser();

}  // namespace qm::platform
