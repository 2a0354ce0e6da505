#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace qm::platform {
namespace {

// The cause of a failed open, said the way a user needs it.
std::string openFailure(int error) {
  if (error == ELOOP) return "a symbolic link, not a regular file";
  return std::strerror(error);
}

// The loader's text names the library by its load path; the caller names it
// by the folder's path, so only the cause is kept.
std::string loaderFailure(const std::string& loadName) {
  const char* text = ::dlerror();
  std::string reason = text != nullptr ? text : "unknown error";
  const std::string prefix = loadName + ": ";
  if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
  return reason;
}

constexpr std::string_view kOutOfMemory = "out of memory: ";

// The loader says why it failed in words only. Mapping a library's segments
// fails when the address space or memory runs out, or when the file lies on a
// file system mounted without the right to run code; the two are told apart
// by the mount of the folder (or file) `onMount`.
std::string classified(std::string reason, int onMount) {
  const bool mappingFailed = reason.find("failed to map segment") != std::string::npos ||
                             reason.find("cannot map zero-fill pages") != std::string::npos;
  const bool memoryShort = reason.find("out of memory") != std::string::npos ||
                           reason.find("cannot allocate") != std::string::npos ||
                           reason.ends_with(std::strerror(ENOMEM));
  if (!mappingFailed && !memoryShort) return reason;
  struct statvfs mount {};
  if (mappingFailed && ::fstatvfs(onMount, &mount) == 0 && (mount.f_flag & ST_NOEXEC) != 0) {
    return reason + " (the folder's file system is mounted noexec)";
  }
  return std::string(kOutOfMemory) + reason;
}

Status checkRegularFile(int folderFd, const std::string& name) {
  UniqueFd file(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return Error{openFailure(errno)};
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return Error{std::strerror(errno)};
  if (!S_ISREG(status.st_mode)) return Error{"not a regular file"};
  return success();
}

}  // namespace

Result<DynamicLibrary> DynamicLibrary::loadFromFolder(NativeFolder folderFd,
                                                      const std::string& name) {
  if (Status regular = checkRegularFile(folderFd, name); !regular) return regular.error();
  UniqueFd folder(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
  if (!folder.valid()) return Error{std::strerror(errno)};
  std::string loadName = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + name;
  // RTLD_NOW would force immediate binding on every library the load brings
  // in, not only on this one, which the library's own link decides.
  void* handle = ::dlopen(loadName.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return Error{classified(loaderFailure(loadName), folderFd)};
  return DynamicLibrary(handle, std::move(folder), std::move(loadName));
}

Result<DynamicLibrary> DynamicLibrary::loadOpenFile(OwnedFile file) {
  std::string loadName = "/proc/self/fd/" + std::to_string(file.get());
  void* handle = ::dlopen(loadName.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return Error{classified(loaderFailure(loadName), file.get())};
  return DynamicLibrary(handle, std::move(file), std::move(loadName));
}

void DynamicLibrary::unload() {
  if (handle_ == nullptr) return;
  if (keepLoaded_) {
    // Loaded for good: its name, and so the folder descriptor, must stay.
    [[maybe_unused]] const int kept = nameDescriptor_.release();
    handle_ = nullptr;
    return;
  }
  ::dlclose(std::exchange(handle_, nullptr));
  // A library that cannot be unloaded (marked so, or still used by another
  // one) stays listed under its name: the descriptor in that name stays too.
  if (void* still = ::dlopen(loadName_.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    ::dlclose(still);
    [[maybe_unused]] const int kept = nameDescriptor_.release();
  }
}

void* DynamicLibrary::find(const char* name) const {
  return handle_ == nullptr ? nullptr : ::dlsym(handle_, name);
}

// The dynamic loader's search is the system's (no current folder).
void restrictLibrarySearchToSystem() {}

bool isOutOfMemory(const Error& loadError) { return loadError.message.starts_with(kOutOfMemory); }

}  // namespace qm::platform
