#include "launcher/launch.h"

#include <cstdio>
#include <new>
#include <vector>

#include "launcher/launch_messages.h"
#include "launcher/payload_reader.h"
#include "launcher/verified_modules.h"
#include "launcher/verified_modules_format.h"
#include "platform/dynamic_library.h"
#include "platform/file_identity.h"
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

// The unpack folder, holding this payload's modules, and the kernel's name.
struct InstalledModules {
  PrivateDirectory directory;
  std::optional<std::string> kernelName;
};

DirectoryMessages unpackDirectoryMessages() {
  return {messages::kCantCreateUnpackDirectory, messages::kUnpackDirectoryNotPrivate};
}

// The unpack folder when its verification record proves that it holds this
// payload's modules as they were checked: nothing to inflate, compare or
// write then.
std::optional<InstalledModules> verifiedModules(const PrivateDirectory& base, const UserId& user,
                                                const payload::PayloadBody& body,
                                                const std::optional<FileIdentity>& executable) {
  if (!executable) return std::nullopt;
  auto directory = base.openChild(body.unpackDirectoryName(), user, unpackDirectoryMessages());
  if (!directory) return std::nullopt;
  const auto record = payload::readVerifiedRecord(*directory);
  if (!record ||
      !record->provesModulesOf(payload::PayloadOrigin::of(*executable, body), directory->descriptor())) {
    return std::nullopt;
  }
  return InstalledModules{std::move(*directory), record->kernelName()};
}

// Inflates the payload and makes the unpack folder hold its modules: a file
// already there is kept when it holds a module's bytes exactly, anything
// else is written. When every module was kept, and neither it nor the
// executable had changed in the clock tick in which the check started
// (`checkStarted`, read before the payload), the folder gets a verification
// record for the next start.
Result<InstalledModules> installModules(const PrivateDirectory& base, const UserId& user,
                                        payload::PayloadBody body,
                                        const std::optional<FileIdentity>& executable,
                                        std::int64_t checkStarted) {
  const payload::PayloadOrigin origin =
      payload::PayloadOrigin::of(executable.value_or(FileIdentity{}), body);
  const auto unpacked = std::move(body).inflate();
  if (!unpacked) return unpacked.error();

  auto directory = base.createChild(unpacked->unpackDirectoryName(), user, unpackDirectoryMessages());
  if (!directory) return directory.error();
  // A start that ends in the middle leaves no record behind, so the next one
  // checks everything, and removes the hidden files left, again.
  removeModuleFile(*directory, payload::kVerifiedRecordName);
  removeStaleScratchFiles(*directory);
  bool verifiable = executable && changedBefore(*executable, checkStarted);
  std::vector<payload::VerifiedModule> verified;
  Status written = success();
  unpacked->forEachModule([&](const payload::ModuleRecord& record) {
    if (!written) return;
    const std::string name(record.name);
    const std::int64_t compareStarted = fileClockNow();
    const auto before = identityOfEntry(directory->descriptor(), name);
    if (Status installed = installModuleFile(*directory, name, record.content); !installed) {
      written = naming(messages::kModuleNotWritten, directory->pathOf(name),
                       installed.error().message);
      return;
    }
    // The same file as before the call: it was kept, its bytes equal.
    const auto after = identityOfEntry(directory->descriptor(), name);
    if (before && after && *before == *after && changedBefore(*after, compareStarted) &&
        name != payload::kVerifiedRecordName) {
      verified.push_back({name, *after});
    } else {
      verifiable = false;
    }
  });
  if (!written) return written.error();
  // Without a record the next start only does the whole check again.
  if (verifiable) {
    (void)installModuleFile(*directory, payload::kVerifiedRecordName,
                            payload::VerifiedModules(origin, std::move(verified)).encode());
  }
  return InstalledModules{std::move(*directory), unpacked->kernelName()};
}

// Everything up to the kernel entry; the buffers live only in here, so they
// are gone when the caller calls the entry or shows a failure.
Result<KernelEntry> unpackAndLoadKernel(LauncherPlatform& platform) {
  const auto path = platform.executablePath();
  if (!path) return Error{messages::kCantOpenFile};
  const auto file = platform.openForReading(*path);
  if (!file) return Error{messages::kCantOpenFile};
  const std::int64_t checkStarted = fileClockNow();
  auto payload = payload::readPayload(*file);
  if (!payload) return payload.error();
  const auto executable = file->identity();

  const UserId user = platform.currentUser();
  const auto base = openPrivateTemporaryBase(
      platform.temporaryEnvironment(), user,
      {messages::kNoTemporaryDirectory, messages::kTemporaryDirectoryNotPrivate},
      [&](const std::string& warning) { platform.warn(warning); });
  if (!base) return base.error();

  auto body = payload::PayloadBody::open(std::move(*payload));
  if (!body) return body.error();
  auto modules = verifiedModules(*base, user, *body, executable);
  if (!modules) {
    auto installed = installModules(*base, user, std::move(*body), executable, checkStarted);
    if (!installed) return installed.error();
    modules = std::move(*installed);
  }

  if (!modules->kernelName) return Error{messages::kKernelNotFound};
  const std::string& kernelName = *modules->kernelName;
  const PrivateDirectory& directory = modules->directory;
  auto kernel = DynamicLibrary::loadFromFolder(directory.descriptor(), kernelName);
  if (!kernel) {
    if (isOutOfMemory(kernel.error())) return Error{messages::kInsufficientMemory};
    return naming(messages::kKernelLoadFailed, directory.pathOf(kernelName),
                  kernel.error().message);
  }
  const auto getNewSock = reinterpret_cast<qm_get_new_sock>(kernel->find("GetNewSock"));
  if (getNewSock == nullptr) return Error{messages::kKernelInvalid};
  const std::uintptr_t entry = getNewSock(QM_KERNEL_INTERFACE);
  if (entry == 0) return Error{messages::kKernelInterfaceInvalid};
  // The kernel stays loaded for the life of the process, and with it the
  // unpack folder's descriptor that its load name goes through.
  kernel->keepLoaded();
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

std::optional<std::string> SystemLauncherPlatform::executablePath() { return selfExecutablePath(); }

std::unique_ptr<InputFile> SystemLauncherPlatform::openForReading(const std::string& path) {
  auto file = openInputFile(path);
  if (!file) return nullptr;
  return std::move(*file);
}

TemporaryEnvironment SystemLauncherPlatform::temporaryEnvironment() {
  return TemporaryEnvironment::fromProcess();
}

UserId SystemLauncherPlatform::currentUser() { return qm::currentUser(); }

void SystemLauncherPlatform::showError(const std::string& message) {
  showErrorMessage(message, DialogEnvironment::fromProcess());
}

void SystemLauncherPlatform::warn(const std::string& message) {
  showWarningMessage(message, DialogEnvironment::fromProcess());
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
