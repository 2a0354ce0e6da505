#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "kernel/core/support_loader.h"
#include "kernel/testing/support_folder.h"
#include "kernel/testing/test_window.h"
#include "platform/testing/temp_folder.h"

namespace qm::kernel {
namespace {

using testing::binFolder;

// The folder is held from the moment it is named: moved away, its modules
// still load from it, and the messages name where it is now. A FIFO under a
// module's name is refused without waiting for a writer.
TEST(SupportLoaderTest, LoadsThroughTheHeldFolderAndRefusesAFifo) {
  platform::testing::TempFolder scratch;
  scratch.folder("modules");
  for (const char* name : {"EThread.qml", "edroptarget.qml", "iext.qml"}) {
    std::filesystem::copy_file(binFolder() + "/" + name,
                               scratch / ("modules/" + std::string(name)));
  }
  const ModuleFolder folder = ModuleFolder::open(scratch / "modules");
  std::filesystem::rename(scratch / "modules", scratch / "moved");
  scratch.folder("modules");

  testing::TestCode code;
  Program program = testing::testProgram(code);
  auto modules = loadSupportLibraries(folder, program.libraries, Runtime::services());
  ASSERT_TRUE(modules) << modules.error().message;
  EXPECT_NE((*modules)[1].library, nullptr);

  ASSERT_EQ(::mkfifo((scratch / "moved/ENothing.qml").c_str(), 0600), 0);
  const std::vector<LibraryEntry> table = {{"krnln", "d09f2340818511d396f6aaf844c7e325", 5, 7},
                                           {"ENothing", "5F99C1642A2F4e03850721B4F5D7C3F8", 2, 0}};
  auto refused = loadSupportLibraries(folder, table, Runtime::services());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The support library \"ENothing\" could not be loaded from " +
                                         scratch / "moved/ENothing.qml" + ": not a regular file.");
}

}  // namespace
}  // namespace qm::kernel
