/*
 * Loads the kernel module that lies beside the running program and fills a table with its host
 * functions. load either returns a module with every entry resolved or an Error, and the
 * destructor unloads the library.
 */
#include "tools/cli/kernel_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace qm::cli {

namespace {

constexpr char kKernelFileName[] = "krnln.fnr";

std::string ownFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. On
  // failure the current folder is used.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string self(path, static_cast<std::size_t>(length));
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

template <class Fn>
bool resolve(void* handle, const char* name, Fn& fn) {
  void* symbol = dlsym(handle, name);
  fn = reinterpret_cast<Fn>(symbol);
  return symbol != nullptr;
}

}  // namespace

Result<std::unique_ptr<KernelModule>> KernelModule::load() {
  const std::string path = ownFolder() + "/" + kKernelFileName;
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the module's symbols out of libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return Error{"cannot load the kernel module " + path + ": " + dlerror()};
  // Owning the handle before the lookups means the early return below also closes it.
  std::unique_ptr<KernelModule> module(new KernelModule(handle));
  HostInterface& host = module->host_;
  const bool complete =
      resolve(handle, "qm_host_start", host.start) && resolve(handle, "qm_host_drop", host.drop) &&
      resolve(handle, "qm_host_activate", host.activate) &&
      resolve(handle, "qm_host_right_release", host.rightRelease) &&
      resolve(handle, "qm_host_popped_menu", host.poppedMenu) &&
      resolve(handle, "qm_host_choose", host.choose) &&
      resolve(handle, "qm_host_wait_threads", host.waitThreads) &&
      resolve(handle, "qm_host_item_count", host.itemCount) &&
      resolve(handle, "qm_host_item_text", host.itemText) &&
      resolve(handle, "qm_host_item_data", host.itemData) &&
      resolve(handle, "qm_host_enabled", host.enabled) &&
      resolve(handle, "qm_host_integer_property", host.integerProperty) &&
      resolve(handle, "qm_host_text_property", host.textProperty) &&
      resolve(handle, "qm_host_var_memory", host.varMemory) &&
      resolve(handle, "qm_host_free", host.free) && resolve(handle, "qm_host_end", host.end);
  if (!complete) return Error{"the kernel module " + path + " has no host interface"};
  return module;
}

// Function pointers taken from the table must not be called after this.
KernelModule::~KernelModule() { dlclose(handle_); }

}  // namespace qm::cli
