#include "launcher/launch.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <type_traits>
#include <vector>

#include "launcher/launch_messages.h"
#include "launcher/module_index.h"
#include "launcher/payload_reader.h"
#include "platform/dynamic_library.h"
#include "platform/message_box.h"
#include "platform/module_file.h"
#include "platform/self_path.h"
#include "runtime/runtime_abi.h"

namespace qm {
namespace {

struct KernelEntry {
  qm_kernel_entry call;
};

// "<message> (<path>: <cause>)"
Error naming(const char* message, const std::string& path, const std::string& cause) {
  return Error{std::string(message) + " (" + path + ": " + cause + ")"};
}

// The unpack folder, every module in it checked to hold its bytes, and the
// kernel's file as it was read for that check.
struct CheckedModules {
  platform::PrivateDirectory directory;
  std::optional<std::string> kernelName;
  std::optional<platform::OpenModuleFile> kernel;
};

platform::DirectoryMessages unpackDirectoryMessages() {
  return {messages::kCantCreateUnpackDirectory, messages::kUnpackDirectoryNotPrivate};
}

bool holdsItsBytes(const platform::OpenModuleFile& file, const payload::IndexedModule& module) {
  if (file.size() != module.size) return false;
  std::uint32_t checksum = 0;
  const bool read = file.readAll([&](std::span<const std::byte> piece) {
    checksum = payload::moduleChecksum(piece, checksum);
  });
  return read && checksum == module.checksum;
}

// What comparing the unpack folder with the modules' index found: the first
// module file that does not hold its module's bytes, or else the kernel's
// file, still open.
struct FolderCheck {
  std::optional<std::string> differing;
  std::optional<platform::OpenModuleFile> kernel;
};

// Reads every module file that `index` leaves in `directory` and compares
// it with its size and checksum there. Of several records with one name the
// last one is the file.
FolderCheck checkModules(const platform::PrivateDirectory& directory,
                         const payload::ModuleIndex& index) {
  const auto kernelName = index.kernelName();
  const auto& modules = index.modules();
  FolderCheck check;
  for (std::size_t at = 0; at < modules.size(); ++at) {
    const payload::IndexedModule& module = modules[at];
    const bool writtenAgainLater =
        std::any_of(modules.begin() + static_cast<std::ptrdiff_t>(at) + 1, modules.end(),
                    [&](const auto& later) { return later.name == module.name; });
    if (writtenAgainLater) continue;
    auto file = platform::OpenModuleFile::open(directory, module.name);
    if (!file || !holdsItsBytes(*file, module)) {
      check.differing = module.name;
      return check;
    }
    if (module.name == kernelName) check.kernel = std::move(*file);
  }
  return check;
}

// The unpack folder when it already holds every module the index lists,
// byte for byte: nothing to inflate or write then.
std::optional<CheckedModules> alreadyUnpacked(const platform::PrivateDirectory& base,
                                              const platform::UserId& user,
                                              const std::string& directoryName,
                                              const payload::ModuleIndex& index) {
  auto directory = base.openChild(directoryName, user, unpackDirectoryMessages());
  if (!directory) return std::nullopt;
  auto check = checkModules(*directory, index);
  if (check.differing) return std::nullopt;
  return CheckedModules{std::move(*directory), index.kernelName(), std::move(check.kernel)};
}

// Inflates the payload and makes the unpack folder hold its modules: a file
// already there is kept when it holds a module's bytes exactly, anything
// else is written. The executable's index, when it has one, must list what
// the payload holds. Every module is then read back and checked, as a start
// that finds them unpacked checks them.
Result<CheckedModules> installModules(const platform::PrivateDirectory& base,
                                      const platform::UserId& user, payload::PayloadBody body,
                                      const std::optional<payload::ModuleIndex>& index) {
  const auto unpacked = std::move(body).inflate();
  if (!unpacked) return unpacked.error();
  const auto expected = payload::ModuleIndex::of(*unpacked);
  if (index && *index != expected) return Error{messages::kInvalidData};

  auto directory =
      base.createChild(unpacked->unpackDirectoryName(), user, unpackDirectoryMessages());
  if (!directory) return directory.error();
  platform::removeStaleScratchFiles(*directory);
  Status written = success();
  unpacked->forEachModule([&](const payload::ModuleRecord& record) {
    if (!written) return;
    const std::string name(record.name);
    if (Status installed = platform::installModuleFile(*directory, name, record.content);
        !installed) {
      written =
          naming(messages::kModuleNotWritten, directory->pathOf(name), installed.error().message);
    }
  });
  if (!written) return written.error();
  auto check = checkModules(*directory, expected);
  if (check.differing) {
    return naming(messages::kModuleNotWritten, directory->pathOf(*check.differing),
                  "it changed as it was written");
  }
  return CheckedModules{std::move(*directory), expected.kernelName(), std::move(check.kernel)};
}

// Loaded through its file, the kernel learns from us which folder its
// support modules are in (QM_KERNEL_FOLDER_SYMBOL); only a POSIX kernel
// asks, a Windows one finds the folder from its own path.
template <class Folder>
void tellKernelItsFolder(const platform::DynamicLibrary& kernel, Folder folder) {
  if constexpr (std::is_same_v<Folder, int>) {
    if (auto* told = static_cast<int*>(kernel.find(QM_KERNEL_FOLDER_SYMBOL))) *told = folder;
  }
}

// Everything up to the kernel entry; the buffers live only in here, so they
// are gone when the caller calls the entry or shows a failure.
Result<KernelEntry> unpackAndLoadKernel(LauncherPlatform& platform) {
  const auto path = platform.executablePath();
  if (!path) return Error{messages::kCantOpenFile};
  const auto file = platform.openForReading(*path);
  if (!file) return Error{messages::kCantOpenFile};
  auto payload = payload::readPayload(*file);
  if (!payload) return payload.error();
  const auto index =
      payload::readModuleIndex(*file, static_cast<std::uint32_t>(payload->bytes().size()));

  const platform::UserId user = platform.currentUser();
  auto base = openPrivateTemporaryBase(
      platform.temporaryEnvironment(), user,
      {messages::kNoTemporaryDirectory, messages::kTemporaryDirectoryNotPrivate},
      [&](const std::string& warning) { platform.warn(warning); });
  if (!base) return base.error();

  auto body = payload::PayloadBody::open(std::move(*payload));
  if (!body) return body.error();
  std::optional<CheckedModules> modules;
  if (index) modules = alreadyUnpacked(*base, user, body->unpackDirectoryName(), *index);
  if (!modules) {
    auto installed = installModules(*base, user, std::move(*body), index);
    if (!installed) return installed.error();
    modules = std::move(*installed);
  }

  if (!modules->kernelName || !modules->kernel) return Error{messages::kKernelNotFound};
  const std::string& kernelName = *modules->kernelName;
  auto kernel = platform::DynamicLibrary::loadOpenFile(std::move(*modules->kernel).release());
  if (!kernel) {
    if (platform::isOutOfMemory(kernel.error())) return Error{messages::kInsufficientMemory};
    return naming(messages::kKernelLoadFailed, modules->directory.pathOf(kernelName),
                  kernel.error().message);
  }
  tellKernelItsFolder(*kernel, modules->directory.descriptor());
  const auto getNewSock = reinterpret_cast<qm_get_new_sock>(kernel->find("GetNewSock"));
  if (getNewSock == nullptr) return Error{messages::kKernelInvalid};
  const std::uintptr_t entry = getNewSock(QM_KERNEL_INTERFACE);
  if (entry == 0) return Error{messages::kKernelInterfaceInvalid};
  // The kernel stays loaded for the life of the process, and with it the
  // unpack folder that it loads its support modules from, and the base
  // folder, which marks it used (platform/private_temp_dir.h).
  kernel->keepLoaded();
  (void)std::move(modules->directory).keepOpen();
  (void)std::move(*base).keepOpen();
  return KernelEntry{reinterpret_cast<qm_kernel_entry>(entry)};
}

Result<KernelEntry> unpackAndLoadKernelWithinMemory(LauncherPlatform& platform) {
  try {
    return unpackAndLoadKernel(platform);
  } catch (const std::bad_alloc&) {
    return Error{messages::kInsufficientMemory};
  }
}

}  // namespace

std::optional<std::string> SystemLauncherPlatform::executablePath() {
  return platform::selfExecutablePath();
}

std::unique_ptr<platform::InputFile> SystemLauncherPlatform::openForReading(
    const std::string& path) {
  auto file = platform::openInputFile(path);
  if (!file) return nullptr;
  return std::move(*file);
}

platform::TemporaryEnvironment SystemLauncherPlatform::temporaryEnvironment() {
  return platform::TemporaryEnvironment::fromProcess();
}

platform::UserId SystemLauncherPlatform::currentUser() { return qm::platform::currentUser(); }

void SystemLauncherPlatform::showError(const std::string& message) {
  platform::showErrorMessage(message, platform::DialogEnvironment::fromProcess());
}

void SystemLauncherPlatform::warn(const std::string& message) {
  platform::showWarningMessage(message, platform::DialogEnvironment::fromProcess());
}

Status launch(LauncherPlatform& platform, std::uintptr_t imageAddress) {
  const auto entry = unpackAndLoadKernelWithinMemory(platform);
  if (!entry) return entry.error();
  entry->call(imageAddress);
  return success();
}

int runLauncher(LauncherPlatform& platform, std::uintptr_t imageAddress) {
  const Status status = launch(platform, imageAddress);
  if (status.ok()) return 0;
  platform.showError(status.error().message);
  return 1;
}

}  // namespace qm
