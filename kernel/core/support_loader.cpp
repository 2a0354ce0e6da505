/*
 * Turns an image's library table into loaded, checked and attached support modules. For each entry
 * after the first, the name is checked, the module is loaded through the held folder, and the
 * description it exports is compared with the entry: interface version, identifier, then major
 * version. The first failure ends the load with a message, and on success the result has the same
 * indexes as the table.
 */
#include "kernel/core/support_loader.h"

#include <memory>

#include "base/ascii.h"
#include "platform/dynamic_library.h"
#include "platform/plain_file_name.h"

namespace qm::kernel {
namespace {

// Drops braces wherever they stand and lowers ASCII letters: "{9DA9}" and "9da9" both become
// "9da9".
std::string normalIdentifier(std::string_view identifier) {
  std::string normal;
  for (char c : identifier)
    if (c != '{' && c != '}') normal.push_back(asciiLower(c));
  return normal;
}

}  // namespace

bool sameIdentifier(std::string_view a, std::string_view b) {
  return normalIdentifier(a) == normalIdentifier(b);
}

Result<std::vector<SupportModule>> loadSupportLibraries(const ModuleFolder& folder,
                                                        const std::vector<LibraryEntry>& table,
                                                        const qm_kernel_services& services) {
  // Sized up front so that modules[i] belongs to table[i]; slot 0 keeps its default value.
  std::vector<SupportModule> modules(table.size());
  for (std::size_t index = 1; index < table.size(); ++index) {
    const LibraryEntry& entry = table[index];
    // The name comes from the image: it names a module beside the kernel and
    // nothing elsewhere.
    const std::string fileName = entry.fileName + ".qml";
    // The suffix can change what a name means (".." becomes "...qml"), so the bare name is checked
    // as well as the full one.
    if (!platform::isPlainFileName(entry.fileName) || !platform::isPlainFileName(fileName))
      return Error{"The support library name \"" + entry.fileName + "\" is not a plain file name."};
    // Used in messages only; the load itself goes through the folder's handle.
    const std::string path = folder.path() + platform::kFolderSeparator + fileName;
    // native() requires an open folder, so a folder that failed to open becomes a load error here
    // and takes the same way out below.
    auto loaded = !folder.isOpen()
                      ? Result<platform::DynamicLibrary>(Error{folder.openError()})
                      : platform::DynamicLibrary::loadFromFolder(folder.native(), fileName);
    if (!loaded) {
      if (platform::isOutOfMemory(loaded.error())) return Error{"Insufficient memory!"};
      return Error{"The support library \"" + entry.fileName + "\" could not be loaded from " +
                   path + ": " + loaded.error().message + "."};
    }
    // The shared owner is stored beside the description, so the module stays held for as long as
    // its SupportModule does.
    auto library = std::make_shared<platform::DynamicLibrary>(std::move(*loaded));
    auto describe =
        reinterpret_cast<qm_support_library_fn>(library->find(QM_SUPPORT_LIBRARY_SYMBOL));
    const qm_support_library* description = describe != nullptr ? describe() : nullptr;
    if (description == nullptr)
      return Error{path + " is not a support library: it has no " QM_SUPPORT_LIBRARY_SYMBOL "."};
    // Compared before the other fields are read, since their meaning depends on the interface
    // version.
    if (description->version != QM_SUPPORT_LIBRARY_VERSION)
      return Error{path + " describes itself in interface version " +
                   std::to_string(description->version) + "; this kernel reads version " +
                   std::to_string(QM_SUPPORT_LIBRARY_VERSION) + "."};
    if (description->identifier == nullptr)
      return Error{path + " is not a support library: it has no " QM_SUPPORT_LIBRARY_SYMBOL "."};
    if (!sameIdentifier(description->identifier, entry.identifier))
      return Error{path + " is not the support library \"" + entry.fileName +
                   "\" this program needs: its identifier is " + description->identifier +
                   ", the program needs " + entry.identifier + "."};
    // Only the major version decides: an entry asking for 2.3 accepts a library of version 2.0.
    if (description->major != entry.major)
      return Error{path + " has version " + std::to_string(description->major) + "." +
                   std::to_string(description->minor) + "; this program needs version " +
                   std::to_string(entry.major) + "." + std::to_string(entry.minor) + "."};
    // Attaching is optional for a library, and comes after every check so that a refused module
    // never receives the services.
    if (description->attach != nullptr) description->attach(&services);
    modules[index] = SupportModule{description, std::move(library)};
  }
  return modules;
}

Result<std::vector<SupportModule>> loadSupportLibraries(const std::string& folderPath,
                                                        const std::vector<LibraryEntry>& table,
                                                        const qm_kernel_services& services) {
  // The temporary folder lives until the call returns, so it is held during the whole load.
  return loadSupportLibraries(ModuleFolder::open(folderPath), table, services);
}

}  // namespace qm::kernel
