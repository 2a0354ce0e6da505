/*
 * Finds the folder of the running executable, opens it, loads the kernel library from that open
 * folder and fills a table of function pointers from its exports. The library goes into the
 * KernelModule before the first lookup, so the pointers belong to the library that the module
 * keeps. A caller gets either a module with its whole table filled or an error text; a failure at
 * any step releases what was opened so far.
 */
#include "kernel/host/kernel_module.h"

#include "platform/native_types.h"
#include "platform/self_path.h"
#include "kernel/host/module_folder.h"

namespace qm::host {

namespace {

constexpr char kKernelFileName[] = "krnln.fnr";

// Fn is deduced from the table's member, so the cast takes whatever type that member has. Nothing
// checks the name against it: each name must be paired with the member declared from the same
// function.
template <class Fn>
bool resolve(const platform::DynamicLibrary& library, const char* name, Fn& fn) {
  void* symbol = library.find(name);
  fn = reinterpret_cast<Fn>(symbol);
  return symbol != nullptr;
}

}  // namespace

Result<std::unique_ptr<KernelModule>> KernelModule::load() {
  const auto self = platform::selfExecutablePath();
  if (!self) return Error{"cannot find the folder of quillmark-cli"};
  // Cuts at the last separator: "/opt/q/quillmark-cli" gives "/opt/q".
  const std::string folderPath = self->substr(0, self->find_last_of(platform::kPathSeparators));
  const std::string path = folderPath + platform::kFolderSeparator + kKernelFileName;
  // The kernel finds its support modules beside itself, through this folder.
  auto folder = openModuleFolder(folderPath);
  if (!folder) return Error{"cannot open " + folderPath + ": " + folder.error().message};
  // Loads relative to the opened folder, not by `path`, which serves only the error messages. The
  // folder is closed when this function returns.
  auto library = platform::DynamicLibrary::loadFromFolder(folder->get(), kKernelFileName);
  if (!library) {
    if (platform::isOutOfMemory(library.error())) return Error{"Insufficient memory!"};
    return Error{"cannot load the kernel module " + path + ": " + library.error().message};
  }
  // Plain `new` because the constructor is private and std::make_unique can't reach it.
  std::unique_ptr<KernelModule> module(new KernelModule(std::move(*library)));
  const platform::DynamicLibrary& kernel = module->library_;
  HostInterface& host = module->host_;
  // The chain stops at the first name not found, leaving the later members null; the module is
  // then dropped and never handed out.
  const bool complete =
      resolve(kernel, "qm_host_start", host.start) && resolve(kernel, "qm_host_drop", host.drop) &&
      resolve(kernel, "qm_host_activate", host.activate) &&
      resolve(kernel, "qm_host_right_release", host.rightRelease) &&
      resolve(kernel, "qm_host_popped_menu", host.poppedMenu) &&
      resolve(kernel, "qm_host_choose", host.choose) &&
      resolve(kernel, "qm_host_wait_threads", host.waitThreads) &&
      resolve(kernel, "qm_host_item_count", host.itemCount) &&
      resolve(kernel, "qm_host_item_text", host.itemText) &&
      resolve(kernel, "qm_host_item_data", host.itemData) &&
      resolve(kernel, "qm_host_item_shown_text", host.itemShownText) &&
      resolve(kernel, "qm_host_shown_text", host.shownText) &&
      resolve(kernel, "qm_host_enabled", host.enabled) &&
      resolve(kernel, "qm_host_integer_property", host.integerProperty) &&
      resolve(kernel, "qm_host_text_property", host.textProperty) &&
      resolve(kernel, "qm_host_left_file", host.leftFile) &&
      resolve(kernel, "qm_host_delete_listed", host.deleteListed) &&
      resolve(kernel, "qm_host_left_out", host.leftOut) &&
      resolve(kernel, "qm_host_removals_asked", host.removalsAsked) &&
      resolve(kernel, "qm_host_var_memory", host.varMemory) &&
      resolve(kernel, "qm_host_free", host.free) && resolve(kernel, "qm_host_end", host.end);
  if (!complete) return Error{"the kernel module " + path + " has no host interface"};
  return module;
}

}  // namespace qm::host
