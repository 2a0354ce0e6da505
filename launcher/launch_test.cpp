#include "launcher/launch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "launcher/testing/child_process.h"
#include "launcher/launch_messages.h"
#include "launcher/payload_format.h"
#include "base/unique_fd.h"
#include "launcher/testing/test_payload.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/private_mount.h"
#include "platform/testing/temp_folder.h"

namespace qm {
namespace {

using payload::ModuleFile;
using payload::PayloadFields;
using payload::testing::bytesOf;
using payload::testing::putU32;
using payload::testing::readFileBytes;

// Reads the library once and keeps the bytes for the whole run, so tests can hold references to
// them. This kernel also exports the two functions that loadNameOf() and imageReceivedBy() look
// up.
const std::vector<std::byte>& goodKernel() {
  static const auto bytes = readFileBytes(QM_TEST_KERNEL_GOOD);
  return bytes;
}
// A kernel that loads and has GetNewSock, but whose GetNewSock gives 0, so a start with it ends in
// kKernelInterfaceInvalid after every module is written.
const std::vector<std::byte>& zeroSockKernel() {
  static const auto bytes = readFileBytes(QM_TEST_KERNEL_ZERO_SOCK);
  return bytes;
}
// A library that loads but has no GetNewSock; a start that picks it ends in kKernelInvalid.
const std::vector<std::byte>& noExportKernel() {
  static const auto bytes = readFileBytes(QM_TEST_KERNEL_NO_EXPORT);
  return bytes;
}

// A file whose reads fail from the `failingRead`-th on.
class FailingInputFile final : public platform::InputFile {
 public:
  FailingInputFile(std::unique_ptr<platform::InputFile> file, int failingRead)
      : file_(std::move(file)), readsLeft_(failingRead) {}
  std::optional<std::uint64_t> length() override { return file_->length(); }
  bool readAt(std::uint64_t offset, std::span<std::byte> destination) override {
    return --readsLeft_ > 0 && file_->readAt(offset, destination);
  }

 private:
  std::unique_ptr<platform::InputFile> file_;
  int readsLeft_;
};

class TestPlatform : public LauncherPlatform {
 public:
  std::optional<std::string> executable;
  platform::TemporaryEnvironment environment;
  // The real effective user by default, because the folders the tests make belong to that user;
  // any other value makes all of them look like someone else's.
  uid_t user = ::geteuid();
  int failingRead = 0;  // 0: reads do not fail
  std::vector<std::string> shown;
  std::vector<std::string> warnings;

  std::optional<std::string> executablePath() override { return executable; }
  std::unique_ptr<platform::InputFile> openForReading(const std::string& path) override {
    auto file = platform::openInputFile(path);
    if (!file) return nullptr;
    if (failingRead > 0) return std::make_unique<FailingInputFile>(std::move(*file), failingRead);
    return std::move(*file);
  }
  platform::TemporaryEnvironment temporaryEnvironment() override { return environment; }
  uid_t currentUser() override { return user; }
  void showError(const std::string& message) override { shown.push_back(message); }
  void warn(const std::string& message) override { warnings.push_back(message); }
};

// unpackDir() expects the folder name E_NFF for this id, so the two have to change together.
constexpr std::uint32_t kDirectoryId = 0xFF;
// Only the address matters: launch() passes it on as a number, and the good kernel reports the
// number it was given.
const char kImage[] = "the program image";

// A folder for one start: the executable, the private runtime folder "run"
// that stands for $XDG_RUNTIME_DIR and the shared folder "tmp" that stands
// for $TMPDIR.
class Sandbox {
 public:
  // The runtime folder is private with mode 0700. The shared folder gets 01777 through chmod,
  // because mkdir's mode is cut down by the umask, and with the sticky bit it resembles /tmp. The
  // executable's path is set here, but no file exists there until writeExecutable() runs.
  Sandbox() {
    ::mkdir(runtimeDir().c_str(), 0700);
    ::mkdir(sharedDir().c_str(), 0700);
    ::chmod(sharedDir().c_str(), 01777);
    platform.executable = scratch / "program";
    platform.environment = {runtimeDir(), sharedDir()};
  }

  std::string runtimeDir() const { return scratch / "run"; }
  std::string sharedDir() const { return scratch / "tmp"; }
  std::string perUserDir() const {
    return sharedDir() + "/quillmark-" + std::to_string(::geteuid());
  }
  std::string unpackDir() const { return runtimeDir() + "/E_NFF"; }

  static std::vector<ModuleFile> standardModules() {
    return {{"EThread.qml", bytesOf("thread library")},
            {"krnln.fnr", goodKernel()},
            {"iext.qml", bytesOf("label library")}};
  }

  void writeExecutable(const std::vector<std::byte>& bytes) const {
    payload::testing::writeFileBytes(scratch / "program", bytes);
  }

  static std::vector<std::byte> executableHolding(const std::vector<ModuleFile>& modules) {
    return payload::testing::executableHolding(modules, kDirectoryId);
  }

  // Folds a start into one string that can be compared: the error's message, or "(started)", a
  // text that none of the launcher's messages has. Success means that the kernel entry was called
  // and has returned.
  std::string launchOutcome() {
    const Status status = launch(platform, reinterpret_cast<std::uintptr_t>(kImage));
    return status.ok() ? "(started)" : status.error().message;
  }

  // Every path under `folder` (the runtime folder unless told), relative to
  // it, sorted.
  std::vector<std::string> runtimeEntries(const std::string& folder = "") const {
    const std::string root = folder.empty() ? runtimeDir() : folder;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      entries.push_back(entry.path().lexically_relative(root).string());
    }
    // Directory iteration has no fixed order, so the list is sorted before it is compared. Sorting
    // goes by byte value, which puts E_NFF/EThread.qml before E_NFF/iext.qml, capitals first.
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  // Counts files in the two folders a start may write to; the executable lies beside them and is
  // left out. A verification record would count too, but a start that has just written its modules
  // makes none.
  std::size_t moduleFilesWritten() const {
    std::size_t count = 0;
    for (const std::string& folder : {runtimeDir(), sharedDir()}) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // is_regular_file() follows links, so a link to a file would count without the second
        // test.
        if (entry.is_regular_file() && !entry.is_symlink()) ++count;
      }
    }
    return count;
  }

  // The name the good kernel unpacked at `path` was loaded under.
  static std::string loadNameOf(const std::string& path) {
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so this lookup cannot
    // load the kernel itself. The launcher loaded it under a /proc/self/fd name; the loader
    // recognises the same file behind this other path.
    void* kernel = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (kernel == nullptr) return "";
    const auto loadName =
        reinterpret_cast<const char* (*)()>(::dlsym(kernel, "qm_test_kernel_load_name"));
    // Copies the text into a string of its own before the handle is given back. The dlclose below
    // drops only the reference taken here, and a started kernel stays loaded through the
    // launcher's keepLoaded().
    std::string name = loadName != nullptr ? loadName() : "";
    ::dlclose(kernel);
    return name;
  }

  // The image address the good kernel unpacked at `path` was given.
  static std::uintptr_t imageReceivedBy(const std::string& path) {
    // Finds the loaded kernel the same way as loadNameOf(). The result is 0 when it is not loaded
    // or does not have the function, which cannot be mistaken for the address of kImage.
    void* kernel = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (kernel == nullptr) return 0;
    const auto received =
        reinterpret_cast<std::uintptr_t (*)()>(::dlsym(kernel, "qm_test_kernel_received_image"));
    const std::uintptr_t address = received != nullptr ? received() : 0;
    ::dlclose(kernel);
    return address;
  }

  // The folder the good kernel unpacked at `path` was told to load its
  // support modules from, as its host holds it; -1 when it was told none.
  static int folderGivenTo(const std::string& path) {
    void* kernel = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (kernel == nullptr) return -1;
    const auto folder = reinterpret_cast<int (*)()>(::dlsym(kernel, "qm_test_kernel_folder"));
    const int descriptor = folder != nullptr ? folder() : -1;
    ::dlclose(kernel);
    return descriptor;
  }

  // Which file each module in the unpack folder is and when it was last
  // written: what a start that writes nothing leaves as it was.
  std::vector<std::string> moduleFileStamps() const {
    std::vector<std::string> stamps;
    for (const std::string& entry : runtimeEntries(unpackDir())) {
      struct stat status {};
      if (::lstat((unpackDir() + "/" + entry).c_str(), &status) != 0) continue;
      stamps.push_back(entry + " " + std::to_string(status.st_ino) + " " +
                       std::to_string(status.st_mtim.tv_sec) + "." +
                       std::to_string(status.st_mtim.tv_nsec));
    }
    return stamps;
  }

  platform::testing::TempFolder scratch;
  // Inside the class this member shares its name with the platform namespace. A name before :: is
  // looked up among namespaces and types only, so platform::testing:: still reaches the namespace.
  TestPlatform platform;
};

// Each test gets a Sandbox of its own, with new folders and a new platform, and can use its
// members without a prefix.
class LaunchTest : public ::testing::Test, public Sandbox {};

TEST_F(LaunchTest, UnpacksEveryModuleAndHandsTheKernelTheImage) {
  writeExecutable(executableHolding(standardModules()));
  EXPECT_EQ(launchOutcome(), "(started)");
  // The folder and its three modules, and nothing else: no hidden file is left, and there is no
  // verification record because the modules were only now written.
  const std::vector<std::string> expected = {"E_NFF", "E_NFF/EThread.qml", "E_NFF/iext.qml",
                                             "E_NFF/krnln.fnr"};
  EXPECT_EQ(runtimeEntries(), expected);
  EXPECT_EQ(readFileBytes(unpackDir() + "/krnln.fnr"), goodKernel());
  EXPECT_EQ(imageReceivedBy(unpackDir() + "/krnln.fnr"), reinterpret_cast<std::uintptr_t>(kImage));
  struct stat status {};
  ASSERT_EQ(::lstat(unpackDir().c_str(), &status), 0);
  // The mask keeps the set-id and sticky bits as well, so the folder must have exactly mode 0700.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_TRUE(platform.shown.empty());
}

// "krnln.fnr" holds a library without the export, the later "KRNLN.FNE" the
// good kernel: the start succeeds only if the second one is loaded.
TEST_F(LaunchTest, TheLastKernelRecordIsLoadedUnderItsOwnSpelling) {
  writeExecutable(
      executableHolding({{"krnln.fnr", noExportKernel()}, {"KRNLN.FNE", goodKernel()}}));
  EXPECT_EQ(launchOutcome(), "(started)");
  const std::vector<std::string> expected = {"E_NFF", "E_NFF/KRNLN.FNE", "E_NFF/krnln.fnr"};
  EXPECT_EQ(runtimeEntries(), expected);
  EXPECT_EQ(imageReceivedBy(unpackDir() + "/KRNLN.FNE"), reinterpret_cast<std::uintptr_t>(kImage));
}

// The kernel is loaded through the file whose bytes were checked,
// /proc/self/fd/<file>, and told the unpack folder the launcher checked and
// holds: the folder's path can be swapped afterwards, and what the kernel
// finds there is still that folder.
TEST_F(LaunchTest, TheKernelIsLoadedThroughItsCheckedFileAndToldTheHeldFolder) {
  writeExecutable(executableHolding(standardModules()));
  ASSERT_EQ(launchOutcome(), "(started)");
  const std::string loadName = loadNameOf(unpackDir() + "/krnln.fnr");
  ASSERT_EQ(loadName.rfind("/proc/self/fd/", 0), 0u) << loadName;
  EXPECT_EQ(std::filesystem::read_symlink(loadName).string(), unpackDir() + "/krnln.fnr");
  const int folder = folderGivenTo(unpackDir() + "/krnln.fnr");
  ASSERT_GE(folder, 0);
  const std::string folderName = "/proc/self/fd/" + std::to_string(folder);
  EXPECT_EQ(std::filesystem::read_symlink(folderName).string(), unpackDir());

  std::filesystem::rename(unpackDir(), runtimeDir() + "/moved");
  ASSERT_EQ(::mkdir(unpackDir().c_str(), 0700), 0);
  payload::testing::writeFileBytes(unpackDir() + "/EThread.qml", bytesOf("planted"));
  EXPECT_EQ(readFileBytes(folderName + "/EThread.qml"), bytesOf("thread library"));
}

TEST_F(LaunchTest, AnExistingUnpackFolderIsUsedAsItIs) {
  ASSERT_EQ(::mkdir(unpackDir().c_str(), 0700), 0);
  payload::testing::writeFileBytes(unpackDir() + "/left-over.qml", bytesOf("from before"));
  writeExecutable(executableHolding(standardModules()));
  EXPECT_EQ(launchOutcome(), "(started)");
  EXPECT_EQ(readFileBytes(unpackDir() + "/left-over.qml"), bytesOf("from before"));
  // Five entries: the folder, three modules and the file that was there before. The launcher
  // removes only its record and stale hidden files, not names it does not know.
  EXPECT_EQ(runtimeEntries().size(), 5u);
}

// FIFOs under the modules' names would block an open for reading; the start
// neither waits nor uses them: they are replaced by the modules. A hidden
// file that a killed start left is removed.
TEST_F(LaunchTest, FifosAndLeftoversInTheUnpackFolderAreReplacedWithoutWaiting) {
  ASSERT_EQ(::mkdir(unpackDir().c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((unpackDir() + "/krnln.fnr").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((unpackDir() + "/EThread.qml").c_str(), 0600), 0);
  // Yields the id of a process that has surely ended, to put into the hidden file's name. The
  // child is waited for because a zombie still holds its id.
  const pid_t gone = [] {
    const pid_t child = ::fork();
    // _exit leaves the child without running the exit handlers or flushing the buffers it
    // inherited from the test process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  payload::testing::writeFileBytes(unpackDir() + "/.qm-unpack-" + std::to_string(gone) + "-0",
                                   bytesOf("half a kernel"));
  writeExecutable(executableHolding(standardModules()));
  EXPECT_EQ(launchOutcome(), "(started)");
  const std::vector<std::string> expected = {"E_NFF", "E_NFF/EThread.qml", "E_NFF/iext.qml",
                                             "E_NFF/krnln.fnr"};
  EXPECT_EQ(runtimeEntries(), expected);
  EXPECT_EQ(readFileBytes(unpackDir() + "/EThread.qml"), bytesOf("thread library"));
  EXPECT_EQ(readFileBytes(unpackDir() + "/krnln.fnr"), goodKernel());
}

// A write that fails part way (as on a full disk) ends the start with the
// cause, and the older kernel already in the folder is not loaded instead.
TEST_F(LaunchTest, AModuleThatCannotBeWrittenEndsTheStartWithTheCause) {
  ASSERT_EQ(::mkdir(unpackDir().c_str(), 0700), 0);
  payload::testing::writeFileBytes(unpackDir() + "/krnln.fnr", goodKernel());
  writeExecutable(executableHolding(
      {{"EThread.qml", bytesOf("thread library")}, {"krnln.fnr", zeroSockKernel()}}));
  const std::string outcome = [&] {
    platform::testing::FileSizeLimit limit(1000);
    return launchOutcome();
  }();
  EXPECT_EQ(outcome, std::string(messages::kModuleNotWritten) + " (" + unpackDir() +
                         "/krnln.fnr: File too large)");
  EXPECT_EQ(readFileBytes(unpackDir() + "/krnln.fnr"), goodKernel());
  EXPECT_EQ(runtimeEntries(),
            (std::vector<std::string>{"E_NFF", "E_NFF/EThread.qml", "E_NFF/krnln.fnr"}));
}

// A really full disk: a tiny file system of its own, mounted for a child
// process (so this needs root, and is skipped otherwise).
TEST_F(LaunchTest, AFullDiskIsNamedAsTheCause) {
  const std::string full = scratch / "full";
  ASSERT_EQ(::mkdir(full.c_str(), 0700), 0);
  platform.environment.xdgRuntimeDir = full;
  // The executable goes to the scratch folder, outside the small file system, so only the unpacked
  // modules use up its space.
  writeExecutable(executableHolding(standardModules()));
  // The start runs in the child and only its outcome string comes back; nothing comes back when
  // the mount could not be made, which skips the test. The expected message shows that the first
  // module fitted into 64k and the kernel did not.
  const auto outcome = platform::testing::withPrivateFileSystem(full, "size=64k,mode=0700",
                                                                [&] { return launchOutcome(); });
  if (!outcome) GTEST_SKIP() << "mounting a small file system needs root and mount namespaces";
  EXPECT_EQ(*outcome, std::string(messages::kModuleNotWritten) + " (" + full +
                          "/E_NFF/krnln.fnr: No space left on device)");
}

// $XDG_RUNTIME_DIR left over from another user (after su): passed over with
// one warning, the per-user folder under $TMPDIR serves.
TEST_F(LaunchTest, ARuntimeDirectoryThatIsNotPrivateIsPassedOverWithAWarning) {
  ::chmod(runtimeDir().c_str(), 0755);
  writeExecutable(executableHolding(standardModules()));
  EXPECT_EQ(launchOutcome(), "(started)");
  EXPECT_EQ(platform.warnings,
            std::vector<std::string>{"The runtime directory " + runtimeDir() +
                                     " is passed over (open to other users, mode 0755)."});
  EXPECT_EQ(readFileBytes(perUserDir() + "/E_NFF/krnln.fnr"), goodKernel());
  EXPECT_TRUE(platform.shown.empty());
}

// Someone else took the per-user folder's name: each start says so once and
// unpacks into a private folder of its own beside it, the one that the
// first start made.
TEST_F(LaunchTest, ASquattedPerUserFolderIsPassedOverForOnePrivateFolderBesideIt) {
  platform.environment.xdgRuntimeDir.reset();
  const std::string theirs = scratch / "theirs";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(theirs.c_str(), perUserDir().c_str()), 0);
  writeExecutable(executableHolding(standardModules()));
  for (int start = 0; start < 4; ++start) EXPECT_EQ(launchOutcome(), "(started)");
  const std::string warning = "The per-user folder " + perUserDir() +
                              " is passed over (a symbolic link); this start uses a private folder "
                              "of its own beside it.";
  EXPECT_EQ(platform.warnings, std::vector<std::string>(4, warning));
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
  std::vector<std::string> fresh;
  for (const auto& entry : std::filesystem::directory_iterator(sharedDir())) {
    if (entry.path() != perUserDir()) fresh.push_back(entry.path().string());
  }
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].rfind(perUserDir() + "-", 0), 0u) << fresh[0];
  EXPECT_EQ(readFileBytes(fresh[0] + "/E_NFF/krnln.fnr"), goodKernel());
}

TEST_F(LaunchTest, RunLauncherGivesExitStatusOneAndShowsTheMessageOnFailure) {
  writeExecutable(executableHolding({{"EThread.qml", bytesOf("thread library")}}));
  EXPECT_EQ(runLauncher(platform, reinterpret_cast<std::uintptr_t>(kImage)), 1);
  // One message without a path: a payload that lacks a kernel is no fault of a folder or a file,
  // so the launcher adds no cause.
  EXPECT_EQ(platform.shown, std::vector<std::string>{messages::kKernelNotFound});
}

TEST_F(LaunchTest, RunLauncherGivesExitStatusZeroAndShowsNothingOnSuccess) {
  writeExecutable(executableHolding(standardModules()));
  EXPECT_EQ(runLauncher(platform, reinterpret_cast<std::uintptr_t>(kImage)), 0);
  EXPECT_TRUE(platform.shown.empty());
}

// A running instance maps the kernel it loaded; a new start that brings a
// different kernel must not pull the file out from under it.
TEST_F(LaunchTest, ReplacingAModuleLeavesAProcessThatMapsTheOldOneRunning) {
  // The first start brings a kernel without the interface; its failure
  // unloads it from this process again.
  writeExecutable(executableHolding({{"krnln.fnr", zeroSockKernel()}}));
  ASSERT_EQ(launchOutcome(), messages::kKernelInterfaceInvalid);
  testing::ChildProcess holder({QM_TEST_MODULE_HOLDER, unpackDir() + "/krnln.fnr"}, {});
  ASSERT_TRUE(holder.started());
  // Waiting for this line makes sure that the other process has mapped the old kernel before the
  // next start replaces it.
  ASSERT_EQ(holder.readLine(), "loaded");

  writeExecutable(executableHolding({{"krnln.fnr", goodKernel()}}));
  EXPECT_EQ(launchOutcome(), "(started)");
  EXPECT_EQ(readFileBytes(unpackDir() + "/krnln.fnr"), goodKernel());

  // The holder now reads all of its mapping: still the old module's data.
  holder.writeLine("go");
  // Had the file been overwritten in place, the mapping would show the new bytes, or the read
  // would end in SIGBUS if the file had been cut short. The old data shows that the new kernel
  // came as a separate file under the same name.
  EXPECT_EQ(holder.readLine(), "2");
  EXPECT_EQ(holder.finish(), 0) << holder.errors();
}

// A start that finds every module holding its bytes loads them as they
// are: it inflates nothing (a payload whose stream is damaged still starts)
// and writes nothing. Without the module index every start inflates.
TEST_F(LaunchTest, ModulesThatHoldTheirBytesAreLoadedWithoutInflatingOrWriting) {
  auto executable = executableHolding(standardModules());
  writeExecutable(executable);
  ASSERT_EQ(launchOutcome(), "(started)");
  const auto stamps = moduleFileStamps();
  ASSERT_EQ(stamps.size(), 3u);

  // A byte within the stream, before its check value.
  executable[executable.size() - 20] ^= std::byte{0xFF};
  writeExecutable(executable);
  EXPECT_EQ(launchOutcome(), "(started)");
  EXPECT_EQ(moduleFileStamps(), stamps);

  auto withoutIndex =
      payload::testing::executableHolding(standardModules(), kDirectoryId, "", false);
  withoutIndex[withoutIndex.size() - 20] ^= std::byte{0xFF};
  writeExecutable(withoutIndex);
  EXPECT_EQ(launchOutcome(), messages::kDecompressFailed);
}

// A program that keeps the kernel mapped shared and has already written to
// its page: a further write through the mapping changes the file's bytes
// but neither its modification nor its change time.
class SharedMappingWriter {
 public:
  explicit SharedMappingWriter(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) return;
    size_ = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapped != MAP_FAILED) bytes_ = static_cast<unsigned char*>(mapped);
  }
  ~SharedMappingWriter() {
    if (bytes_ != nullptr) ::munmap(bytes_, size_);
  }
  bool mapped() const { return bytes_ != nullptr; }
  std::size_t size() const { return size_; }
  // Volatile, so that writing a byte back as it is still writes.
  void write(std::size_t offset, unsigned char value) {
    static_cast<volatile unsigned char*>(bytes_)[offset] = value;
  }
  unsigned char at(std::size_t offset) const {
    return static_cast<volatile unsigned char*>(bytes_)[offset];
  }

 private:
  unsigned char* bytes_ = nullptr;
  std::size_t size_ = 0;
};

TEST_F(LaunchTest, AKernelChangedThroughASharedMappingIsReplaced) {
  writeExecutable(executableHolding(standardModules()));
  ASSERT_EQ(launchOutcome(), "(started)");
  SharedMappingWriter writer(unpackDir() + "/krnln.fnr");
  ASSERT_TRUE(writer.mapped());
  const std::size_t middle = writer.size() / 2;
  // The page made dirty without a change: its times move now, and not on
  // the next write.
  writer.write(middle, writer.at(middle));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(launchOutcome(), "(started)");
  struct stat before {};
  ASSERT_EQ(::stat((unpackDir() + "/krnln.fnr").c_str(), &before), 0);

  writer.write(middle, static_cast<unsigned char>(writer.at(middle) ^ 0xFF));
  struct stat after {};
  ASSERT_EQ(::stat((unpackDir() + "/krnln.fnr").c_str(), &after), 0);
  ASSERT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the write moved the change time";
  ASSERT_NE(readFileBytes(unpackDir() + "/krnln.fnr"), goodKernel());
  EXPECT_EQ(launchOutcome(), "(started)");
  EXPECT_EQ(readFileBytes(unpackDir() + "/krnln.fnr"), goodKernel());
}

// Each row changes one thing after a start unpacked the folder; the next
// start finds it, replaces what is not the payload's, and loads the
// payload's kernel.
TEST_F(LaunchTest, WhateverChangedSinceTheLastStartIsReplaced) {
  struct Case {
    const char* what;
    std::function<void(LaunchTest&)> change;
    std::vector<ModuleFile> expectedModules = Sandbox::standardModules();
    std::string outcome = "(started)";
  };
  const auto rewrite = [](const std::string& path, std::size_t offset) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    const char byte = 'X';
    ASSERT_EQ(::pwrite(fd.get(), &byte, 1, static_cast<off_t>(offset)), 1);
  };
  const Case cases[] = {
      {.what = "kernel corrupted in place",
       .change = [&](LaunchTest& t) { rewrite(t.unpackDir() + "/krnln.fnr", 4000); }},
      {.what = "support module corrupted in place",
       .change = [&](LaunchTest& t) { rewrite(t.unpackDir() + "/iext.qml", 0); }},
      {.what = "support module grown",
       .change = [&](LaunchTest& t) { rewrite(t.unpackDir() + "/iext.qml", 200); }},
      {.what = "support module removed",
       .change = [](LaunchTest& t) { std::filesystem::remove(t.unpackDir() + "/EThread.qml"); }},
      {.what = "kernel replaced by another kernel",
       .change =
           [](LaunchTest& t) {
             payload::testing::writeFileBytes(t.unpackDir() + "/krnln.fnr.new", zeroSockKernel());
             std::filesystem::rename(t.unpackDir() + "/krnln.fnr.new",
                                     t.unpackDir() + "/krnln.fnr");
           }},
      {.what = "kernel replaced by a FIFO",
       .change =
           [](LaunchTest& t) {
             std::filesystem::remove(t.unpackDir() + "/krnln.fnr");
             ASSERT_EQ(::mkfifo((t.unpackDir() + "/krnln.fnr").c_str(), 0600), 0);
           }},
      {.what = "an executable of another version in the same folder",
       .change =
           [](LaunchTest& t) {
             t.writeExecutable(executableHolding({{"EThread.qml", bytesOf("thread library 2")},
                                                  {"krnln.fnr", zeroSockKernel()},
                                                  {"iext.qml", bytesOf("label library")}}));
           },
       .expectedModules = {{"EThread.qml", bytesOf("thread library 2")},
                           {"krnln.fnr", zeroSockKernel()},
                           {"iext.qml", bytesOf("label library")}},
       .outcome = messages::kKernelInterfaceInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchTest& sandbox = *this;
    std::filesystem::remove_all(unpackDir());
    writeExecutable(executableHolding(standardModules()));
    ASSERT_EQ(launchOutcome(), "(started)");

    c.change(sandbox);
    EXPECT_EQ(launchOutcome(), c.outcome);
    for (const ModuleFile& module : c.expectedModules)
      EXPECT_EQ(readFileBytes(unpackDir() + "/" + module.name), module.content) << module.name;
  }
}

// An index that does not list what the payload holds is damage: nothing is
// written, whatever the folder holds.
TEST_F(LaunchTest, AnIndexThatDisagreesWithThePayloadIsInvalidData) {
  const auto records = payload::encodeModuleRecords(standardModules());
  auto listed = standardModules();
  listed[0].content = bytesOf("thread library, another build");
  const auto fields = PayloadFields::holding(records, kDirectoryId, "", {1, 2, 3, 4});
  writeExecutable(payload::testing::executableWith(
      payload::buildTail(payload::buildPayload(fields), payload::encodeModuleIndex(listed))));
  EXPECT_EQ(launchOutcome(), messages::kInvalidData);
  EXPECT_TRUE(runtimeEntries().empty());
}

// Each row damages one thing of a good executable, built by our writer, or of
// its surroundings, and names the message the start ends with.
struct FailureCase {
  const char* what;
  // The hooks run in the order of these fields, each on the next form of the executable; an empty
  // one is skipped. The stage decides which check sees the damage: a module or record edited here
  // is compressed afterwards, so the stream stays intact and the record checks have to refuse it.
  std::function<void(std::vector<ModuleFile>&)> editModules{};
  std::function<void(std::vector<std::byte>&)> editRecords{};
  // Runs when the records are already compressed, so changing the stream or its declared size here
  // makes the two disagree, which inflating must notice.
  std::function<void(PayloadFields&)> editFields{};
  std::function<void(std::vector<std::byte>&)> editPayload{};
  // Sees the finished file, whose last 8 bytes hold the payload size and then the trailer's magic,
  // 4 bytes each.
  std::function<void(std::vector<std::byte>&)> editFile{};
  // Runs last, after the executable has been written, so it can change the folders, the user or
  // the path the launcher will be given.
  std::function<void(Sandbox&, TestPlatform&)> editSurroundings{};
  // "{scratch}" stands for the sandbox's folder; a message ending in "*" is
  // a prefix of the one expected (a name mkdtemp chose follows).
  std::string message = "";
  // Stays 0 for failures found before the first module is written; rows that fail later state how
  // many files remain.
  std::size_t modulesWritten = 0;
};

class FailureSandbox : public Sandbox {
 public:
  // Builds the executable in stages with the row's edit after each one, starts it once, and
  // compares both the message and the number of files left. It is meant for a new sandbox, as
  // files from an earlier run would be counted too.
  void run(const FailureCase& c) {
    auto modules = standardModules();
    if (c.editModules) c.editModules(modules);
    auto records = payload::encodeModuleRecords(modules);
    if (c.editRecords) c.editRecords(records);
    auto fields = PayloadFields::holding(records, kDirectoryId, "", {0xA5, 0x5A, 0x3C, 0xC3});
    if (c.editFields) c.editFields(fields);
    auto payload = payload::buildPayload(fields);
    if (c.editPayload) c.editPayload(payload);
    auto file = payload::testing::executableWith(payload::buildTail(payload));
    if (c.editFile) c.editFile(file);
    writeExecutable(file);
    if (c.editSurroundings) c.editSurroundings(*this, platform);

    std::string expected = c.message;
    // Puts in the sandbox's path, which is not known when the table is written. "({scratch}/gone:
    // ..." becomes the scratch folder's path followed by "/gone: ...".
    for (std::size_t at; (at = expected.find("{scratch}")) != std::string::npos;) {
      expected.replace(at, std::string("{scratch}").size(), scratch.path());
    }
    const std::string outcome = launchOutcome();
    if (expected.ends_with("*")) {
      expected.pop_back();
      // With the "*" taken off, only as many characters of the outcome are compared as the
      // expected text has; a shorter outcome simply differs.
      EXPECT_EQ(outcome.substr(0, expected.size()), expected) << c.what;
    } else {
      EXPECT_EQ(outcome, expected) << c.what;
    }
    EXPECT_EQ(moduleFilesWritten(), c.modulesWritten) << c.what;
  }
};

void setTrailerSize(std::vector<std::byte>& file, std::uint32_t size) {
  // Changes only the size and leaves the magic behind it valid, so the size check is what refuses
  // the file. As a signed 32-bit number 0xFFFFFFF0 is -16, and 0x7FFFFFFF is the largest positive
  // value.
  putU32(file, file.size() - 8, size);
}

TEST(LaunchFailures, EachDamageGivesItsMessageAndWritesNoModule) {
  const FailureCase cases[] = {
      {.what = "own path unknown",
       .editSurroundings = [](Sandbox&, TestPlatform& p) { p.executable.reset(); },
       .message = messages::kCantOpenFile},
      {.what = "executable missing",
       .editSurroundings = [](Sandbox&, TestPlatform& p) { *p.executable += ".gone"; },
       .message = messages::kCantOpenFile},
      {.what = "1007-byte file",
       .editFile = [](std::vector<std::byte>& f) { f.erase(f.begin(), f.end() - 1007); },
       .message = messages::kInvalidData},
      {.what = "1-byte file",
       .editFile = [](std::vector<std::byte>& f) { f.resize(1); },
       .message = messages::kInvalidData},
      {.what = "trailer cannot be read",
       .editSurroundings = [](Sandbox&, TestPlatform& p) { p.failingRead = 1; },
       .message = messages::kTrailerReadFailed},
      {.what = "trailer magic",
       .editFile = [](std::vector<std::byte>& f) { putU32(f, f.size() - 4, 0x829AB7A4); },
       .message = messages::kInvalidData},
      {.what = "payload size 3",
       .editFile = [](std::vector<std::byte>& f) { setTrailerSize(f, 3); },
       .message = messages::kInvalidData},
      {.what = "payload size negative",
       .editFile = [](std::vector<std::byte>& f) { setTrailerSize(f, 0xFFFFFFF0); },
       .message = messages::kInvalidData},
      {.what = "payload size equal to file length - 8",
       .editFile =
           [](std::vector<std::byte>& f) {
             setTrailerSize(f, static_cast<std::uint32_t>(f.size() - 8));
           },
       .message = messages::kInvalidData},
      {.what = "payload size near 2^31",
       .editFile = [](std::vector<std::byte>& f) { setTrailerSize(f, 0x7FFFFFFF); },
       .message = messages::kInvalidData},
      {.what = "payload cannot be read",
       .editSurroundings = [](Sandbox&, TestPlatform& p) { p.failingRead = 2; },
       .message = messages::kPayloadReadFailed},
      {.what = "payload magic",
       .editFields = [](PayloadFields& f) { f.magic = 0x829AB7A6; },
       .message = messages::kPayloadReadFailed},
      {.what = "no temporary folder",
       .editSurroundings =
           [](Sandbox& t, TestPlatform& p) {
             p.environment = {t.runtimeDir() + "/missing", t.scratch / "gone"};
           },
       .message = std::string(messages::kNoTemporaryDirectory) +
                  " ({scratch}/gone: No such file or directory)"},
      {.what = "temporary folder path longer than the system takes",
       .editSurroundings =
           [](Sandbox&, TestPlatform& p) {
             p.environment = {"/" + std::string(5000, 'a'), "/" + std::string(5000, 'b')};
           },
       .message = std::string(messages::kNoTemporaryDirectory) + " (/" + std::string(5000, 'b') +
                  ": File name too long)"},
      // Everything made for the start is the real user's, so a start that
      // pretends to be somebody else finds nothing of its own.
      {.what = "every folder of another user",
       .editSurroundings = [](Sandbox&, TestPlatform& p) { p.user += 1; },
       .message =
           std::string(messages::kTemporaryDirectoryNotPrivate) + " ({scratch}/tmp/quillmark-*"},
      {.what = "directory name without NUL",
       .editFields = [](PayloadFields& f) { f.directoryName = "abc"; },
       .editPayload = [](std::vector<std::byte>& p) { p.resize(12 + 3); },
       .message = messages::kInvalidData},
      {.what = "payload shorter than its header",
       .editPayload = [](std::vector<std::byte>& p) { p.resize(8); },
       .message = messages::kInvalidData},
      {.what = "directory name leaving the base",
       .editFields = [](PayloadFields& f) { f.directoryName = "../escape"; },
       .message = messages::kInvalidData},
      {.what = "directory name dot-dot",
       .editFields = [](PayloadFields& f) { f.directoryName = ".."; },
       .message = messages::kInvalidData},
      {.what = "no compressed byte",
       .editFields = [](PayloadFields& f) { f.stream.clear(); },
       .message = messages::kInvalidData},
      {.what = "packed block header cut short",
       .editPayload = [](std::vector<std::byte>& p) { p.resize(12 + 1 + 4); },
       .message = messages::kInvalidData},
      {.what = "packed block magic",
       .editFields = [](PayloadFields& f) { f.packedBlockMagic = 0x033E0F0E; },
       .message = messages::kInvalidData},
      {.what = "unpacked size 0",
       .editFields = [](PayloadFields& f) { f.unpackedSize = 0; },
       .message = messages::kInvalidData},
      {.what = "unpacked size negative",
       .editFields = [](PayloadFields& f) { f.unpackedSize = 0x80000000; },
       .message = messages::kInvalidData},
      {.what = "damaged stream",
       .editFields = [](PayloadFields& f) { f.stream[f.stream.size() / 2] ^= std::byte{0x5A}; },
       .message = messages::kDecompressFailed},
      {.what = "wrong check value",
       .editFields = [](PayloadFields& f) { f.stream.back() ^= std::byte{1}; },
       .message = messages::kDecompressFailed},
      {.what = "more output than declared",
       .editFields = [](PayloadFields& f) { f.unpackedSize -= 1; },
       .message = messages::kDecompressFailed},
      {.what = "record name with a path, after good records",
       .editModules =
           [](std::vector<ModuleFile>& m) {
             m.push_back({"../../evil.qml", bytesOf("x")});
           },
       .message = messages::kInvalidData},
      {.what = "record content past the end",
       .editRecords = [](std::vector<std::byte>& r) { r.pop_back(); },
       .message = messages::kInvalidData},
      {.what = "record name without NUL",
       .editRecords = [](std::vector<std::byte>& r) { r.push_back(std::byte{'x'}); },
       .message = messages::kInvalidData},
      {.what = "unpack folder open to all",
       .editSurroundings =
           [](Sandbox& t, TestPlatform&) {
             ::mkdir(t.unpackDir().c_str(), 0700);
             ::chmod(t.unpackDir().c_str(), 0777);
           },
       .message = std::string(messages::kUnpackDirectoryNotPrivate) +
                  " ({scratch}/run/E_NFF: open to other users, mode 0777)"},
      {.what = "unpack folder a symbolic link",
       .editSurroundings =
           [](Sandbox& t, TestPlatform&) {
             ::symlink(t.scratch.path().c_str(), t.unpackDir().c_str());
           },
       .message = std::string(messages::kUnpackDirectoryNotPrivate) +
                  " ({scratch}/run/E_NFF: a symbolic link)"},
      {.what = "no kernel record",
       .editModules =
           [](std::vector<ModuleFile>& m) {
             std::erase_if(m, [](auto& x) { return x.name == "krnln.fnr"; });
           },
       .message = messages::kKernelNotFound,
       .modulesWritten = 2},
      {.what = "zero unpacked bytes",
       .editRecords = [](std::vector<std::byte>& r) { r.clear(); },
       .editFields = [](PayloadFields& f) { f.unpackedSize = 64; },
       .message = messages::kKernelNotFound},
      {.what = "kernel file cannot be written",
       .editSurroundings =
           [](Sandbox& t, TestPlatform&) {
             ::mkdir(t.unpackDir().c_str(), 0700);
             ::mkdir((t.unpackDir() + "/krnln.fnr").c_str(), 0700);
             ::mkdir((t.unpackDir() + "/krnln.fnr/inside").c_str(), 0700);
           },
       .message = std::string(messages::kModuleNotWritten) +
                  " ({scratch}/run/E_NFF/krnln.fnr: Is a directory)",
       .modulesWritten = 1},
      {.what = "kernel not a library",
       .editModules =
           [](std::vector<ModuleFile>& m) { m[1].content = bytesOf("not a shared library"); },
       .message = std::string(messages::kKernelLoadFailed) +
                  " ({scratch}/run/E_NFF/krnln.fnr: file too short)",
       .modulesWritten = 3},
      {.what = "kernel without GetNewSock",
       .editModules = [](std::vector<ModuleFile>& m) { m[1].content = noExportKernel(); },
       .message = messages::kKernelInvalid,
       .modulesWritten = 3},
      {.what = "GetNewSock(1000) gives 0",
       .editModules = [](std::vector<ModuleFile>& m) { m[1].content = zeroSockKernel(); },
       .message = messages::kKernelInterfaceInvalid,
       .modulesWritten = 3},
  };
  for (const FailureCase& c : cases) {
    FailureSandbox sandbox;
    sandbox.run(c);
  }
}

}  // namespace
}  // namespace qm
