/*
 * Runs the support library loader on real modules in the test binaries' folder. It covers the
 * comparison of identifiers, a full load of a test program's table, and the message for each kind
 * of refusal.
 */
#include "kernel/core/support_loader.h"

#include <gtest/gtest.h>

#include "kernel/testing/support_folder.h"
#include "kernel/testing/test_window.h"
#include "platform/native_types.h"

namespace qm::kernel {
namespace {

using testing::binFolder;

// The second pair differs in its last digit only, so a comparison of just the beginning would fail
// here.
TEST(SupportLoaderTest, IdentifiersCompareWithoutBracesAndCase) {
  EXPECT_TRUE(
      sameIdentifier("{9DA96BF9CEBD45c5BFCF94CBE61671F5}", "9da96bf9cebd45c5bfcf94cbe61671f5"));
  EXPECT_FALSE(
      sameIdentifier("9DA96BF9CEBD45c5BFCF94CBE61671F5", "9DP54TL8APEE16v4PGLH21QGW74515W5"));
}

// The test program's table has four entries; the result keeps a slot for the kernel, but without a
// library.
TEST(SupportLoaderTest, LoadsEveryLibraryButTheKernel) {
  testing::TestCode code;
  Program program = testing::testProgram(code);
  auto modules = loadSupportLibraries(binFolder(), program.libraries, Runtime::services());
  ASSERT_TRUE(modules) << modules.error().message;
  ASSERT_EQ(modules->size(), 4u);
  EXPECT_EQ((*modules)[0].library, nullptr);
  for (std::size_t index = 1; index < 4; ++index) EXPECT_NE((*modules)[index].library, nullptr);
}

TEST(SupportLoaderTest, RefusesWithAClearMessage) {
  // Ends in a separator so that a file name can follow it in the expected messages. The loader
  // takes it as a folder path too, and reports the path the system gives for the open folder, so
  // the separator is not doubled.
  const std::string folder = binFolder() + platform::kFolderSeparator;
  struct Case {
    const char* name;
    LibraryEntry entry;
    std::string message;
  };
  // Each case gets past the checks that come before the one it is meant to fail. The iext entry,
  // for example, carries the matching identifier, so that the load reaches the comparison of major
  // versions.
  const Case cases[] = {
      {"missing module",
       {"ENothing", "5F99C1642A2F4e03850721B4F5D7C3F8", 2, 0},
       "The support library \"ENothing\" could not be loaded from " + folder + "ENothing.qml"},
      {"another library's identifier",
       {"EThread", "27bb20fdd3e145e4bee3db39ddd6e64c", 2, 0},
       folder + "EThread.qml is not the support library \"EThread\" this program needs: its "
                "identifier is 5F99C1642A2F4e03850721B4F5D7C3F8, the program needs "
                "27bb20fdd3e145e4bee3db39ddd6e64c."},
      {"a name that leaves the folder",
       {"../bin/EThread", "5F99C1642A2F4e03850721B4F5D7C3F8", 2, 0},
       "The support library name \"../bin/EThread\" is not a plain file name."},
      {"a later interface version",
       {"EFuture", "5F99C1642A2F4e03850721B4F5D7C3F8", 2, 0},
       folder +
           "EFuture.qml describes itself in interface version 2; this kernel reads version 1."},
      {"another major version",
       {"iext", "27BB20FDD3E145E4BEE3DB39DDD6E64C", 1, 5},
       folder + "iext.qml has version 2.0; this program needs version 1.5."},
  };
  for (const Case& c : cases) {
    // The loader skips entry 0, so the entry under test has to stand second.
    const std::vector<LibraryEntry> table = {{"krnln", "d09f2340818511d396f6aaf844c7e325", 5, 7},
                                             c.entry};
    auto modules = loadSupportLibraries(folder, table, Runtime::services());
    ASSERT_FALSE(modules) << c.name;
    // Compares the beginning only: the message for a missing module goes on with the system's
    // reason, which differs between platforms.
    EXPECT_EQ(modules.error().message.rfind(c.message, 0), 0u)
        << c.name << ": " << modules.error().message;
  }
}

}  // namespace
}  // namespace qm::kernel
