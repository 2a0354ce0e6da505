#include "tools/pack/pack_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/module_index.h"
#include "launcher/payload_reader.h"
#include "launcher/testing/test_payload.h"
#include "platform/testing/temp_folder.h"

namespace qm::pack {
namespace {

using payload::testing::bytesOf;
using payload::testing::readFileBytes;
using payload::testing::writeFileBytes;

class PackCommandTest : public ::testing::Test {
 protected:
  // The launcher is plain filler, as packing does not need a real executable. chmod sets the mode
  // exactly, whatever the umask, so that a test can look for the same 0751 on the packed file.
  void SetUp() override {
    writeFileBytes(launcher(), std::vector<std::byte>(4000, std::byte{0x7F}));
    ::chmod(launcher().c_str(), 0751);
    // The lengths of these two texts, 10 and 18 bytes, are the sizes that the --list expectations
    // spell out.
    writeFileBytes(scratch / "krnln.fnr", bytesOf("the kernel"));
    writeFileBytes(scratch / "EThread.qml", bytesOf("the thread library"));
  }

  std::string launcher() const { return scratch / "launcher"; }

  // Folds every outcome into one string: "usage error: " when parsing fails, "error: " when the
  // command itself fails, otherwise what it printed. An empty string therefore means success
  // without output, which is what a good pack or extract gives. Output printed before a failure is
  // dropped.
  std::string runCommand(const std::vector<std::string>& arguments) {
    const auto command = parseCommandLine(arguments);
    if (!command) return "usage error: " + command.error().message;
    std::ostringstream out;
    const Status status = run(*command, out);
    return status.ok() ? out.str() : "error: " + status.error().message;
  }

  std::string packDefault(const std::string& output) {
    return runCommand(
        {"--output", output, launcher(), scratch / "krnln.fnr", scratch / "EThread.qml"});
  }

  platform::testing::TempFolder scratch;
};

TEST_F(PackCommandTest, PacksListsAndExtracts) {
  ASSERT_EQ(packDefault(scratch / "packed"), "");
  const auto packed = readFileBytes(scratch / "packed");
  const auto original = readFileBytes(launcher());
  ASSERT_GT(packed.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin(), original.end(), packed.begin()));
  EXPECT_EQ(std::filesystem::status(scratch / "packed").permissions(),
            std::filesystem::perms(0751));

  const auto unpacked = payload::readUnpackedPayload(packed);
  ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
  EXPECT_EQ(unpacked->directoryName(), "");
  // The module index before the payload lists what the payload holds.
  platform::MemoryInputFile file(packed);
  const auto payloadBytes = payload::readPayload(file);
  ASSERT_TRUE(payloadBytes.ok());
  const auto index =
      payload::readModuleIndex(file, static_cast<std::uint32_t>(payloadBytes->bytes().size()));
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(*index, payload::ModuleIndex::of(*unpacked));
  EXPECT_EQ(
      index->modules()[0],
      (payload::IndexedModule{"krnln.fnr", 10, payload::moduleChecksum(bytesOf("the kernel"))}));
  char expectedFolder[16];
  std::snprintf(expectedFolder, sizeof expectedFolder, "E_N%X",
                static_cast<unsigned>(payload::directoryIdFor(unpacked->data())));
  EXPECT_EQ(runCommand({"--list", scratch / "packed"}),
            std::string("directory ") + expectedFolder + "\n10 krnln.fnr\n18 EThread.qml\n");

  ASSERT_EQ(runCommand({"--extract", scratch / "out", scratch / "packed"}), "");
  EXPECT_EQ(readFileBytes(scratch / "out/krnln.fnr"), bytesOf("the kernel"));
  EXPECT_EQ(readFileBytes(scratch / "out/EThread.qml"), bytesOf("the thread library"));
}

TEST_F(PackCommandTest, TheDirectoryFollowsTheModulesAndTheOutputIsReproducible) {
  ASSERT_EQ(packDefault(scratch / "first"), "");
  ASSERT_EQ(packDefault(scratch / "again"), "");
  EXPECT_EQ(readFileBytes(scratch / "first"), readFileBytes(scratch / "again"));
  // Same file name, new content: only the module's bytes can move the directory ID.
  writeFileBytes(scratch / "krnln.fnr", bytesOf("the kernel, rebuilt"));
  ASSERT_EQ(packDefault(scratch / "rebuilt"), "");
  const auto first = payload::readUnpackedPayload(readFileBytes(scratch / "first"));
  const auto rebuilt = payload::readUnpackedPayload(readFileBytes(scratch / "rebuilt"));
  ASSERT_TRUE(first.ok() && rebuilt.ok());
  // Compares the folder names in effect, since directoryName() is empty for a default pack and
  // could not tell the two apart.
  EXPECT_NE(first->unpackDirectoryName(), rebuilt->unpackDirectoryName());
}

TEST_F(PackCommandTest, GivenDirectoryIdOrName) {
  // The ID is read as hex without a prefix: "ff" becomes 0xFF and lists as E_NFF.
  ASSERT_EQ(runCommand({"--output", scratch / "by-id", "--directory-id", "ff", launcher(),
                        scratch / "krnln.fnr"}),
            "");
  EXPECT_EQ(runCommand({"--list", scratch / "by-id"}), "directory E_NFF\n10 krnln.fnr\n");
  ASSERT_EQ(runCommand({"--output", scratch / "by-name", "--directory-name", "Quill", launcher(),
                        scratch / "krnln.fnr"}),
            "");
  EXPECT_EQ(runCommand({"--list", scratch / "by-name"}), "directory Quill\n10 krnln.fnr\n");
}

TEST_F(PackCommandTest, PacksInPlaceOnceOnly) {
  ASSERT_EQ(packDefault(launcher()), "");
  EXPECT_TRUE(payload::readUnpackedPayload(readFileBytes(launcher())).ok());
  EXPECT_EQ(packDefault(launcher()), "error: " + launcher() + " already carries a payload");
  // Looks for leftover temporary files after both the successful pack and the refused one.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    EXPECT_EQ(entry.path().string().find(".packing."), std::string::npos);
  }
}

TEST_F(PackCommandTest, RefusesWhatTheLauncherWouldRefuse) {
  writeFileBytes(scratch / "tiny", bytesOf("x"));
  EXPECT_EQ(runCommand({"--output", scratch / "o", scratch / "tiny", scratch / "krnln.fnr"}),
            "error: " + scratch / "tiny" + " is too small to carry a payload");
  EXPECT_EQ(runCommand({"--output", scratch / "o", "--directory-name", "../up", launcher(),
                        scratch / "krnln.fnr"}),
            "error: the directory name must be one plain file name: ../up");
  EXPECT_EQ(runCommand({"--output", scratch / "o", launcher(), scratch / "krnln.fnr",
                        scratch / "krnln.fnr"}),
            "error: two modules named krnln.fnr");
  EXPECT_EQ(runCommand({"--list", launcher()}),
            "error: " + launcher() + ": Invalid data in the file!");
  // The refused packs above all name the same output, so one check shows that none of them created
  // it.
  EXPECT_FALSE(std::filesystem::exists(scratch / "o"));
}

// An input that opens but cannot be read (a folder) is an error, not a crash
// nor an empty module.
TEST_F(PackCommandTest, InputsThatCannotBeReadAreErrors) {
  ASSERT_EQ(::mkdir((scratch / "folder").c_str(), 0700), 0);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"module", {"--output", scratch / "o", launcher(), scratch / "folder"}},
      {"launcher", {"--output", scratch / "o", scratch / "folder", scratch / "krnln.fnr"}},
      {"listed executable", {"--list", scratch / "folder"}},
      {"missing module", {"--output", scratch / "o", launcher(), scratch / "missing"}},
  };
  for (const auto& c : cases) {
    // The wording after "cannot " differs from case to case, so only the shared start is compared.
    // It also shows that the arguments parsed, as a parse failure would begin with "usage error:
    // ".
    EXPECT_TRUE(runCommand(c.arguments).starts_with("error: cannot ")) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch / "o"));
}

// A FIFO would block a reader until someone writes: refused at once, as an
// executable and as a module.
TEST_F(PackCommandTest, AFifoIsRefusedWithoutWaiting) {
  const std::string fifo = scratch / "fifo";
  // Nothing ever opens the writing end, so a blocking open would hang this test rather than fail
  // it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(runCommand({"--list", fifo}), "error: cannot open " + fifo + ": not a regular file");
  EXPECT_EQ(runCommand({"--extract", scratch / "out", fifo}),
            "error: cannot open " + fifo + ": not a regular file");
  EXPECT_EQ(runCommand({"--output", scratch / "o", launcher(), fifo}),
            "error: cannot open " + fifo + ": not a regular file");
}

// Listing reads the payload at the tail and nothing before it: an executable
// whose launcher part is 5 GiB of holes lists as quickly as a small one.
TEST_F(PackCommandTest, ListingAHugeSparseExecutableReadsOnlyItsTail) {
  const std::string packed = scratch / "packed";
  ASSERT_EQ(runCommand({"--output", packed, launcher(), scratch / "krnln.fnr"}), "");
  const auto small = readFileBytes(packed);
  const std::string huge = scratch / "huge";
  writeFileBytes(huge, {});
  constexpr std::uint64_t kHoles = std::uint64_t{5} << 30;
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kHoles)), 0);
  {
    std::ofstream out(huge, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(small.data()),
              static_cast<std::streamsize>(small.size()));
  }
  EXPECT_EQ(runCommand({"--list", huge}), runCommand({"--list", packed}));
}

TEST_F(PackCommandTest, CommandLineMistakes) {
  // These are only parsed, never run, so the files named need not exist. In the ID cases the rest
  // of the line is complete, leaving the ID as the sole mistake: "123456789" has nine hex digits
  // where 32 bits hold eight, and a prefix, a sign or an empty value is refused too.
  const std::vector<std::vector<std::string>> mistakes = {
      {},
      {"--output", "o"},
      {"--output", "o", "launcher"},
      {"--output"},
      {"--list"},
      {"--list", "a", "b"},
      {"--extract", "dir"},
      {"--output", "o", "--list", "x", "l", "m"},
      {"--output", "o", "--directory-id", "xyz", "l", "m"},
      {"--output", "o", "--directory-id", "123456789", "l", "m"},
      {"--output", "o", "--directory-id", "0x1f", "l", "m"},
      {"--output", "o", "--directory-id", "-1", "l", "m"},
      {"--output", "o", "--directory-id", "", "l", "m"},
      {"--output", "o", "--directory-id", "1", "--directory-name", "n", "l", "m"},
      {"--frobnicate"},
  };
  for (const auto& arguments : mistakes) {
    EXPECT_FALSE(parseCommandLine(arguments).ok()) << ::testing::PrintToString(arguments);
  }
}

}  // namespace
}  // namespace qm::pack
