#include "launcher/launch.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "launcher/launch_messages.h"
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

// Everything up to the kernel entry; the buffers live only in here, so they
// are gone when the caller calls the entry or shows a failure.
Result<KernelEntry> unpackAndLoadKernel(LauncherPlatform& platform) {
  const auto path = platform.executablePath();
  if (!path) return Error{messages::kCantOpenFile};
  const auto file = platform.openForReading(*path);
  if (!file) return Error{messages::kCantOpenFile};
  auto payload = payload::readPayload(*file);
  if (!payload) return payload.error();

  const uid_t user = platform.currentUser();
  const auto base = openPrivateTemporaryBase(
      platform.temporaryEnvironment(), user,
      {messages::kNoTemporaryDirectory, messages::kTemporaryDirectoryNotPrivate},
      [&](const std::string& warning) { platform.warn(warning); });
  if (!base) return base.error();

  const auto unpacked = payload::UnpackedPayload::decode(std::move(*payload));
  if (!unpacked) return unpacked.error();

  const auto directory =
      base->createChild(unpacked->unpackDirectoryName(), user,
                        {messages::kCantCreateUnpackDirectory, messages::kUnpackDirectoryNotPrivate});
  if (!directory) return directory.error();
  removeStaleScratchFiles(*directory);
  Status written = success();
  unpacked->forEachModule([&](const payload::ModuleRecord& record) {
    if (!written) return;
    const std::string name(record.name);
    if (Status installed = installModuleFile(*directory, name, record.content); !installed) {
      written = naming(messages::kModuleNotWritten, directory->path() + "/" + name,
                       installed.error().message);
    }
  });
  if (!written) return written.error();

  if (!unpacked->kernelName()) return Error{messages::kKernelNotFound};
  const std::string& kernelName = *unpacked->kernelName();
  auto kernel = DynamicLibrary::loadFromFolder(directory->descriptor(), kernelName);
  if (!kernel) {
    if (isOutOfMemory(kernel.error())) return Error{messages::kInsufficientMemory};
    return naming(messages::kKernelLoadFailed, directory->path() + "/" + kernelName,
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

uid_t SystemLauncherPlatform::currentUser() { return ::geteuid(); }

void SystemLauncherPlatform::showError(const std::string& message) {
  showErrorMessage(message, DialogEnvironment::fromProcess());
}

void SystemLauncherPlatform::warn(const std::string& message) {
  std::fprintf(stderr, "Warning: %s\n", message.c_str());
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
