// The shipped executable as a user starts it: a separate process, with its
// payload appended by quillmark-pack at build time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "launcher/testing/child_process.h"
#include "launcher/payload_reader.h"
#include "launcher/testing/test_payload.h"
#include "platform/testing/sanitizers.h"
#include "platform/testing/temp_folder.h"

namespace qm {
namespace {

using payload::testing::putU32;
using payload::testing::readFileBytes;
using payload::testing::writeFileBytes;

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(runtimeDir().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(sharedDir().c_str(), 0700), 0);
  }

  std::string runtimeDir() const { return scratch / "run"; }
  std::string sharedDir() const { return scratch / "tmp"; }

  // No display, so that a failure shows no dialog; the sanitizers' settings
  // pass through.
  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtimeDir(), "TMPDIR=" + sharedDir(),
                                    "QM_TEST_KERNEL_RECORD=" + scratch / "record",
                                    "PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
  }

  std::vector<std::string> unpackedFolders() const {
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir())) {
      folders.push_back(entry.path().string());
    }
    return folders;
  }

  platform::testing::TempFolder scratch;
};

TEST_F(ShippedProgramTest, UnpacksAndHandsTheKernelItsImage) {
  testing::ChildProcess program({QM_TEST_SHIPPED_PROGRAM}, environment());
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.finish(), 0);
  EXPECT_EQ(program.output(), "");
  EXPECT_EQ(program.errors(), "");
  // The kernel entry got the address of the executable's qm_image section.
  EXPECT_EQ(contentOf(scratch / "record"), "quillmark test image");

  const auto folders = unpackedFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(std::filesystem::path(folders[0]).filename().string().substr(0, 3), "E_N");
  EXPECT_TRUE(std::filesystem::is_regular_file(folders[0] + "/krnln.fnr"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folders[0] + "/EThread.qml"));
  EXPECT_EQ(std::filesystem::status(folders[0]).permissions(), std::filesystem::perms::owner_all);

  // A second start finds everything in place.
  testing::ChildProcess again({QM_TEST_SHIPPED_PROGRAM}, environment());
  EXPECT_EQ(again.finish(), 0);
  EXPECT_EQ(again.errors(), "");
}

TEST_F(ShippedProgramTest, AFailureEndsWithStatusOneAndOneLineOnStandardError) {
  auto damaged = readFileBytes(QM_TEST_SHIPPED_PROGRAM);
  putU32(damaged, damaged.size() - 4, 0);  // the trailer's magic
  const std::string copy = scratch / "damaged";
  writeFileBytes(copy, damaged);
  ::chmod(copy.c_str(), 0700);

  testing::ChildProcess program({copy}, environment());
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.finish(), 1);
  EXPECT_EQ(program.errors(), "Error: Invalid data in the file!\n");
  EXPECT_EQ(program.output(), "");
  EXPECT_TRUE(unpackedFolders().empty());
}

// The declared unpacked size is allocated whole; with the address space kept
// below it, the start ends in "Insufficient memory!".
TEST_F(ShippedProgramTest, AnUnpackedSizeThatCannotBeHadIsInsufficientMemory) {
  if (qm::testing::kUnderSanitizer) {
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
  }
  const auto shipped = readFileBytes(QM_TEST_SHIPPED_PROGRAM);
  const auto unpacked = payload::readUnpackedPayload(shipped);
  ASSERT_TRUE(unpacked.ok());
  std::uint32_t payloadSize = 0;
  std::memcpy(&payloadSize, shipped.data() + shipped.size() - 8, sizeof payloadSize);
  std::vector<std::byte> program(shipped.begin(), shipped.end() - 8 - payloadSize);
  auto fields = payload::PayloadFields::holding(unpacked->data(), unpacked->directoryId(), "",
                                                payload::keyFor(unpacked->directoryId()));
  fields.unpackedSize = 0x7FFFFFFF;
  const auto tail = payload::buildTail(payload::buildPayload(fields));
  program.insert(program.end(), tail.begin(), tail.end());
  const std::string copy = scratch / "greedy";
  writeFileBytes(copy, program);
  ::chmod(copy.c_str(), 0700);

  testing::ChildProcess limited({"/usr/bin/prlimit", "--as=1073741824", "--", copy}, environment());
  ASSERT_TRUE(limited.started());
  EXPECT_EQ(limited.finish(), 1);
  EXPECT_EQ(limited.errors(), "Error: Insufficient memory!\n");
  EXPECT_TRUE(unpackedFolders().empty());
}

// A stale $XDG_RUNTIME_DIR (another user's, after su) is passed over with one
// line on stderr; the start goes on in the per-user folder under $TMPDIR.
TEST_F(ShippedProgramTest, ARuntimeDirectoryThatIsNotPrivateIsPassedOverWithOneLine) {
  ::chmod(runtimeDir().c_str(), 0777);
  testing::ChildProcess program({QM_TEST_SHIPPED_PROGRAM}, environment());
  EXPECT_EQ(program.finish(), 0);
  EXPECT_EQ(program.errors(), "Warning: The runtime directory " + runtimeDir() +
                                  " is passed over (open to other users, mode 0777).\n");
  EXPECT_EQ(contentOf(scratch / "record"), "quillmark test image");
  EXPECT_TRUE(unpackedFolders().empty());
  EXPECT_TRUE(
      std::filesystem::is_directory(sharedDir() + "/quillmark-" + std::to_string(::geteuid())));
}

// A start killed while it writes a module (here by the system, at a file
// size limit) leaves its hidden scratch file; the next start removes it.
TEST_F(ShippedProgramTest, AStartKilledMidUnpackLeavesNothingForGood) {
  const auto scratchFiles = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(runtimeDir())) {
      if (entry.path().filename().string().starts_with(".qm-unpack-"))
        names.push_back(entry.path());
    }
    return names;
  };
  testing::ChildProcess killed(
      {"/usr/bin/prlimit", "--fsize=4096", "--core=0", "--", QM_TEST_SHIPPED_PROGRAM},
      environment());
  ASSERT_TRUE(killed.started());
  EXPECT_EQ(killed.finish(), -1) << killed.errors();  // ended by SIGXFSZ
  EXPECT_EQ(scratchFiles().size(), 1u);

  testing::ChildProcess again({QM_TEST_SHIPPED_PROGRAM}, environment());
  EXPECT_EQ(again.finish(), 0) << again.errors();
  EXPECT_TRUE(scratchFiles().empty());
}

// Another user who made $TMPDIR/quillmark-<uid> (here: a link to their own
// folder) cannot keep the program from starting: one line says so, and the
// start uses a private folder beside it.
TEST_F(ShippedProgramTest, ASquattedPerUserFolderIsPassedOverWithOneLine) {
  const std::string perUser = sharedDir() + "/quillmark-" + std::to_string(::geteuid());
  const std::string theirs = scratch / "theirs";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(theirs.c_str(), perUser.c_str()), 0);
  auto env = environment();
  env.erase(env.begin());  // no XDG_RUNTIME_DIR
  testing::ChildProcess program({QM_TEST_SHIPPED_PROGRAM}, env);
  EXPECT_EQ(program.finish(), 0);
  EXPECT_EQ(program.errors(), "Warning: The per-user folder " + perUser +
                                  " is passed over (a symbolic link); this start uses a private "
                                  "folder of its own beside it.\n");
  EXPECT_EQ(contentOf(scratch / "record"), "quillmark test image");
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
}

// Where the address space runs out, be it for the payload or while the
// system maps the kernel and the libraries it needs, the user reads
// "Insufficient memory!".
TEST_F(ShippedProgramTest, TheProgramUnderAMemoryLimitSaysInsufficientMemory) {
  if (qm::testing::kUnderSanitizer) {
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
  }
  for (const char* limit : {"--as=25165824", "--as=67108864"}) {
    testing::ChildProcess limited({"/usr/bin/prlimit", limit, "--", QM_PROGRAM}, environment());
    ASSERT_TRUE(limited.started());
    EXPECT_EQ(limited.finish(), 1) << limit;
    EXPECT_EQ(limited.errors(), "Error: Insufficient memory!\n") << limit;
  }
}

// Nothing but the C library (and, in a sanitizer build, its runtime) is
// needed: no Qt, no kernel, zlib inside.
TEST_F(ShippedProgramTest, NeedsNoQtNorZlibLibrary) {
  testing::ChildProcess ldd({"/usr/bin/ldd", QM_TEST_SHIPPED_PROGRAM}, {"PATH=/usr/bin:/bin"});
  ASSERT_TRUE(ldd.started());
  ASSERT_EQ(ldd.finish(), 0) << ldd.errors();
  EXPECT_EQ(ldd.output().find("Qt"), std::string::npos) << ldd.output();
  EXPECT_EQ(ldd.output().find("libz."), std::string::npos) << ldd.output();
  EXPECT_EQ(ldd.output().find("krnln"), std::string::npos) << ldd.output();
}

TEST_F(ShippedProgramTest, ThePackerListsWhatItPacked) {
  testing::ChildProcess pack({QM_PACK_TOOL, "--list", QM_TEST_SHIPPED_PROGRAM}, {});
  ASSERT_EQ(pack.finish(), 0) << pack.errors();
  EXPECT_NE(pack.output().find(" krnln.fnr\n"), std::string::npos) << pack.output();
  EXPECT_NE(pack.output().find(" EThread.qml\n"), std::string::npos) << pack.output();
}

}  // namespace
}  // namespace qm
