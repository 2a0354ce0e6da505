#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/core/support_loader.h"
#include "runtime/runtime_abi.h"

// Set by a host that loaded the kernel through its checked file
// (QM_KERNEL_FOLDER_SYMBOL).
extern "C" {
QM_EXPORT int qm_kernel_folder = -1;
}

namespace qm::kernel {
namespace {

// The folder's path as the system knows it now, through its descriptor;
// `named` when the system does not tell.
std::string currentPath(int fd, const std::string& named) {
  std::vector<char> buffer(4096);
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return named;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

ModuleFolder ModuleFolder::open(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string openError = fd.valid() ? "" : std::strerror(errno);
  return ModuleFolder(path, std::move(fd), openError);
}

std::string ModuleFolder::path() const {
  return folder_.valid() ? currentPath(folder_.get(), path_) : path_;
}

ModuleFolder kernelFolder() {
  // The host's held folder, opened again through its descriptor: whatever
  // has happened to its path since, it is the folder the host checked.
  if (qm_kernel_folder >= 0)
    return ModuleFolder::open("/proc/self/fd/" + std::to_string(qm_kernel_folder));
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&kernelFolder), &info) == 0 || info.dli_fname == nullptr)
    return ModuleFolder::open(".");
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return ModuleFolder::open(slash == std::string::npos ? "." : path.substr(0, slash));
}

}  // namespace qm::kernel
