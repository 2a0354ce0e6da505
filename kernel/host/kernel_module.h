// The kernel module, loaded through the folder of the running executable, and
// the host interface it exports.
#pragma once

#include <memory>
#include <string>

#include "kernel/host/host_api.h"
#include "platform/dynamic_library.h"
#include "base/result.h"

namespace qm::host {

// Each member takes its type from the declaration in host_api.h, so a changed signature reaches
// the callers at compile time. A new entry also needs its line in KernelModule::load, or it stays
// null.
struct HostInterface {
  decltype(&qm_host_start) start;
  decltype(&qm_host_drop) drop;
  decltype(&qm_host_activate) activate;
  decltype(&qm_host_right_release) rightRelease;
  decltype(&qm_host_popped_menu) poppedMenu;
  decltype(&qm_host_choose) choose;
  decltype(&qm_host_wait_threads) waitThreads;
  decltype(&qm_host_item_count) itemCount;
  decltype(&qm_host_item_text) itemText;
  decltype(&qm_host_item_data) itemData;
  decltype(&qm_host_item_shown_text) itemShownText;
  decltype(&qm_host_shown_text) shownText;
  decltype(&qm_host_enabled) enabled;
  decltype(&qm_host_integer_property) integerProperty;
  decltype(&qm_host_text_property) textProperty;
  decltype(&qm_host_left_file) leftFile;
  decltype(&qm_host_delete_listed) deleteListed;
  decltype(&qm_host_left_out) leftOut;
  decltype(&qm_host_removals_asked) removalsAsked;
  decltype(&qm_host_var_memory) varMemory;
  decltype(&qm_host_free) free;
  decltype(&qm_host_end) end;
};

// Keeps the library and the pointers into it together: the pointers must not be called once this
// object is gone.
class KernelModule {
 public:
  // Loads "krnln.fnr" beside the running executable.
  static Result<std::unique_ptr<KernelModule>> load();
  // A copy would be a second holder of pointers that depend on one library.
  KernelModule(const KernelModule&) = delete;
  KernelModule& operator=(const KernelModule&) = delete;

  // The reference is valid only as long as the module.
  const HostInterface& host() const { return host_; }

 private:
  explicit KernelModule(platform::DynamicLibrary library) : library_(std::move(library)) {}
  platform::DynamicLibrary library_;
  // The braces set the pointers to null until load() has resolved them.
  HostInterface host_{};
};

}  // namespace qm::host
