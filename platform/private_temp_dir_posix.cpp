#include "platform/private_temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace qm {
namespace {

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An absolute path without trailing slashes ("/" stays "/"); nothing for an
// unset, empty or relative value.
std::optional<std::string> usableBase(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  std::string path = *value;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string joinPath(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

Result<PrivateDirectory> PrivateDirectory::adopt(std::string path, int fd, int openError,
                                                 uid_t owner, const DirectoryMessages& messages) {
  if (fd < 0) {
    // ELOOP: the last component is a symbolic link; ENOTDIR: it is something else.
    if (openError == ELOOP || openError == ENOTDIR) return Error{messages.notPrivate};
    return Error{messages.unavailable};
  }
  UniqueFd owned(fd);
  struct stat status {};
  if (::fstat(owned.get(), &status) != 0) return Error{messages.unavailable};
  if (!S_ISDIR(status.st_mode) || status.st_uid != owner || (status.st_mode & 077) != 0) {
    return Error{messages.notPrivate};
  }
  return PrivateDirectory(std::move(path), std::move(owned));
}

Result<PrivateDirectory> PrivateDirectory::open(const std::string& path, uid_t owner,
                                                const DirectoryMessages& messages) {
  const int fd = ::open(path.c_str(), kDirectoryOpenFlags);
  const int openError = errno;
  return adopt(path, fd, openError, owner, messages);
}

Result<PrivateDirectory> PrivateDirectory::createIn(int parentFd, const std::string& parentPath,
                                                    const std::string& name, uid_t owner,
                                                    const DirectoryMessages& messages) {
  // An existing directory is used as it is, after the same checks.
  if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return Error{messages.unavailable};
  }
  const int fd = ::openat(parentFd, name.c_str(), kDirectoryOpenFlags);
  const int openError = errno;
  return adopt(joinPath(parentPath, name), fd, openError, owner, messages);
}

Result<PrivateDirectory> PrivateDirectory::createChild(const std::string& name, uid_t owner,
                                                       const DirectoryMessages& messages) const {
  return createIn(fd_.get(), path_, name, owner, messages);
}

TemporaryEnvironment TemporaryEnvironment::fromProcess() {
  return {environmentValue("XDG_RUNTIME_DIR"), environmentValue("TMPDIR")};
}

Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment& environment,
                                                  uid_t owner, const DirectoryMessages& messages) {
  if (const auto runtimeDir = usableBase(environment.xdgRuntimeDir)) {
    return PrivateDirectory::open(*runtimeDir, owner, messages);
  }
  const std::string shared = usableBase(environment.tmpDir).value_or("/tmp");
  // The shared folder is open to everybody by design; only our own folder in
  // it has to be private.
  UniqueFd sharedFd(::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sharedFd.valid()) return Error{messages.unavailable};
  return PrivateDirectory::createIn(sharedFd.get(), shared, "quillmark-" + std::to_string(owner),
                                    owner, messages);
}

}  // namespace qm
