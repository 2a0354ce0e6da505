/*
 * Turns an image's library table into loaded modules. For each entry past the first, the loader
 * checks the file name, opens the module in the given folder, asks it for its description and
 * compares that with the table before attaching it to the kernel's services. The first failure
 * ends the load with an error that names the cause. Identifiers are compared in a normal form, and
 * the kernel's own folder is found from the address of a function inside it.
 */
#include "kernel/support_loader.h"

#include <dlfcn.h>

#include "platform/ascii.h"


namespace qm::kernel {
namespace {

// Braces are dropped wherever they stand, so "{AB-1}" and "ab-1" both become "ab-1".
std::string normalIdentifier(std::string_view identifier) {
  std::string normal;
  for (char c : identifier)
    if (c != '{' && c != '}')
      normal.push_back(platform::asciiLower(c));
  return normal;
}

// The explicit length 2 keeps the NUL in the search set. A NUL inside a name would otherwise end
// the path early at dlopen, before ".qml".
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

std::string kernelFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&kernelFolder), &info) == 0 || info.dli_fname == nullptr)
    return ".";
  std::string path = info.dli_fname;
  std::size_t slash = path.rfind('/');
  // "/opt/q/k.so" gives "/opt/q". A module directly under the root gives an empty string, which
  // still works once "/" is appended.
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool sameIdentifier(std::string_view a, std::string_view b) {
  return normalIdentifier(a) == normalIdentifier(b);
}

Result<std::vector<SupportModule>> loadSupportLibraries(const std::string& folder,
                                                        const std::vector<LibraryEntry>& table,
                                                        const qm_kernel_services& services) {
  std::vector<SupportModule> modules(table.size());
  // Starting at 1 leaves the kernel's entry empty while keeping module indexes equal to table
  // indexes. An empty table yields an empty result.
  for (std::size_t index = 1; index < table.size(); ++index) {
    const LibraryEntry& entry = table[index];
    // The name comes from the image: it names a module beside the kernel and
    // nothing elsewhere.
    if (!isPlainFileName(entry.fileName))
      return Error{"The support library name \"" + entry.fileName + "\" is not a plain file name."};
    std::string path = folder + "/" + entry.fileName + ".qml";
    void* raw = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (raw == nullptr) {
      // dlerror clears its message when read, so it is called once and the pointer kept.
      const char* reason = dlerror();
      return Error{"The support library \"" + entry.fileName + "\" could not be loaded from " +
                   path + (reason != nullptr ? std::string(": ") + reason : std::string()) + "."};
    }
    // From here on, an early return closes the module through this handle.
    std::shared_ptr<void> handle(raw, [](void* module) { dlclose(module); });
    auto describe = reinterpret_cast<qm_support_library_fn>(dlsym(raw, QM_SUPPORT_LIBRARY_SYMBOL));
    const qm_support_library* library = describe != nullptr ? describe() : nullptr;
    if (library == nullptr)
      return Error{path + " is not a support library: it has no " QM_SUPPORT_LIBRARY_SYMBOL "."};
    // Checked before the other fields, since another interface version may lay them out
    // differently.
    if (library->version != QM_SUPPORT_LIBRARY_VERSION)
      return Error{path + " describes itself in interface version " + std::to_string(library->version) +
                   "; this kernel reads version " + std::to_string(QM_SUPPORT_LIBRARY_VERSION) + "."};
    if (library->identifier == nullptr)
      return Error{path + " is not a support library: it has no " QM_SUPPORT_LIBRARY_SYMBOL "."};
    if (!sameIdentifier(library->identifier, entry.identifier))
      return Error{path + " is not the support library \"" + entry.fileName +
                   "\" this program needs: its identifier is " + library->identifier +
                   ", the program needs " + entry.identifier + "."};
    // Only the major version must match: a table asking for 2.1 accepts 2.0.
    if (library->major != entry.major)
      return Error{path + " has version " + std::to_string(library->major) + "." +
                   std::to_string(library->minor) + "; this program needs version " +
                   std::to_string(entry.major) + "." + std::to_string(entry.minor) + "."};
    if (library->attach != nullptr) library->attach(&services);
    modules[index] = SupportModule{library, std::move(handle)};
  }
  return modules;
}

}  // namespace qm::kernel
