// Loading the support libraries an image's table names. Each is a module
// "<file name>.qml" in the kernel module's own folder, exporting
// qm_support_library; its identifier (without braces, ignoring letter case)
// and major version must be the table's.
//
// The folder is opened once and every module is loaded through that open
// folder (platform/dynamic_library.h), so a folder swapped on its path after
// the kernel was loaded is never followed. On Linux a host that holds the
// folder loads the kernel as /proc/self/fd/<n>/krnln.fnr (quillmark-cli) and
// keeps <n> open, or loads it through its checked file and names the held
// folder in the kernel's qm_kernel_folder (the launcher); the kernel's own
// folder is then that held descriptor. On
// Windows the folder is held open without delete sharing, so that no one can
// rename or replace it while the kernel loads from it.
#pragma once

#include <string>
#include <vector>

#include "kernel/core/program.h"
#include "kernel/core/runtime.h"
#include "base/result.h"
#include "platform/native_types.h"

namespace qm::kernel {

// A folder of support modules, held open from the moment it is named.
class ModuleFolder {
 public:
  // Opens the folder at `path`. One that cannot be opened is reported by the
  // first load that needs it.
  static ModuleFolder open(const std::string& path);

  // Where the folder is now, for messages ("/run/user/1000/E_N3A2F", never
  // the descriptor's /proc name).
  std::string path() const;
  bool isOpen() const { return folder_.valid(); }
  // REQUIRES: isOpen().
  platform::NativeFolder native() const { return folder_.get(); }
  // Why it could not be opened.
  const std::string& openError() const { return openError_; }

 private:
  ModuleFolder(std::string path, platform::OwnedFolder folder, std::string openError)
      : path_(std::move(path)), folder_(std::move(folder)), openError_(std::move(openError)) {}

  std::string path_;  // as it was named
  platform::OwnedFolder folder_;
  std::string openError_;
};

// The folder that holds the module this function is in, as the module was
// loaded.
ModuleFolder kernelFolder();

bool sameIdentifier(std::string_view a, std::string_view b);

// One entry per table entry, entry 0 (the kernel) left empty. Each library is
// attached to `services` once loaded.
Result<std::vector<SupportModule>> loadSupportLibraries(const ModuleFolder& folder,
                                                        const std::vector<LibraryEntry>& table,
                                                        const qm_kernel_services& services);
// The same from the folder at `folderPath`.
Result<std::vector<SupportModule>> loadSupportLibraries(const std::string& folderPath,
                                                        const std::vector<LibraryEntry>& table,
                                                        const qm_kernel_services& services);

}  // namespace qm::kernel
