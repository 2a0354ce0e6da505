// A loaded dynamic library, reached through a folder that is held open.
//
// A library is loaded from an open folder descriptor, never by a path that
// someone could swap between our check and the load: the loader is given
// "/proc/self/fd/<folder>/<name>", which resolves through the folder we hold.
// The file must be a regular file, not a symbolic link; it is opened without
// blocking for that check, so that a FIFO planted under the name cannot hang
// the start.
//
// Windows loads by path only: the folder's path is taken from the held
// handle, which no one can rename or replace while it is open (no delete
// sharing), and the file is opened and checked to be a regular file, not a
// reparse point, right before the load, and held open without write or
// delete sharing until the loader has mapped it.
//
// A library whose bytes were checked is loaded through the open file that
// was read (loadOpenFile): "/proc/self/fd/<file>", so that what runs is what
// was checked, whatever is renamed over its name in between. Windows loads
// it by the open file's own path while the file is held open.
//
// The loader knows a library by the name it was loaded under and hands out
// the loaded one again for the same name. So the library keeps its own
// duplicate of the folder descriptor (or the open file) for as long as the
// loader lists it: the number in its name cannot be reused meanwhile. A
// library loaded from a folder can therefore find that folder from its load
// name (dladdr): "/proc/self/fd/<n>", the held folder.
#pragma once

#include <string>

#include "platform/native_types.h"
#include "base/result.h"
#include "base/unique_fd.h"

namespace qm::platform {

class DynamicLibrary {
 public:
  // Loads the file `name` of the open folder `folderFd`. Each library binds
  // its functions as it was linked to: our modules are linked to bind every
  // one at the load (-z now), so that a missing one fails the load; the
  // system's libraries they bring in bind as in any program that links
  // them. The error carries the system's own text (the loader's or
  // strerror's), without the load path; when memory ran out it starts with
  // "out of memory: " (isOutOfMemory()).
  // REQUIRES: `name` is one plain file name.
  static Result<DynamicLibrary> loadFromFolder(NativeFolder folderFd, const std::string& name);
  // Loads the library open as `file` (OpenModuleFile::release()), binding
  // and failing as loadFromFolder() does.
  static Result<DynamicLibrary> loadOpenFile(OwnedFile file);

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  // Unloads the library unless keepLoaded() was called.
  ~DynamicLibrary();

  // The address of the exported symbol `name`, or null.
  void* find(const char* name) const;

  // Leaves the library loaded for the rest of the process.
  void keepLoaded() { keepLoaded_ = true; }

 private:
  DynamicLibrary(void* handle, UniqueFd nameDescriptor, std::string loadName)
      : handle_(handle),
        nameDescriptor_(std::move(nameDescriptor)),
        loadName_(std::move(loadName)) {}
  void unload();

  void* handle_ = nullptr;
  // The descriptor in the load name (POSIX).
  UniqueFd nameDescriptor_;
  std::string loadName_;
  bool keepLoaded_ = false;
};

// Called first thing by a program: a library loaded by its name alone is
// looked for in the system's own folder only (on Windows, System32; never
// the executable's folder nor the current one). Nothing to do elsewhere.
void restrictLibrarySearchToSystem();

// True when a load failed because memory ran out.
bool isOutOfMemory(const Error& loadError);

}  // namespace qm::platform
