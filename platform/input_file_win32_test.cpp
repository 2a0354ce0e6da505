/*
 * Exercises openInputFile() on Windows with a small file, a folder, the null device, a missing
 * path and the running executable.
 */
#include "platform/input_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/self_path.h"
#include "platform/testing/temp_folder_win32.h"

namespace qm::platform {
namespace {

TEST(InputFileWin32, ReadsAtOffsetsAndRefusesWhatIsNotARegularFile) {
  platform::testing::Win32TempFolder scratch;
  std::ofstream(scratch / "file.bin", std::ios::binary) << "0123456789";
  auto file = openInputFile(scratch / "file.bin");
  ASSERT_TRUE(file.ok()) << file.error().message;
  EXPECT_EQ((*file)->length(), 10u);
  std::byte middle[3];
  ASSERT_TRUE((*file)->readAt(4, middle));
  EXPECT_EQ(static_cast<char>(middle[0]), '4');
  EXPECT_EQ(static_cast<char>(middle[2]), '6');
  // Ten bytes hold only two from offset 8. The partial read does not count as success.
  EXPECT_FALSE((*file)->readAt(8, middle));

  // A folder and both spellings of the null device must end in the same message.
  for (const std::string& path : {scratch.path(), std::string("NUL"), std::string("\\\\.\\NUL")}) {
    SCOPED_TRACE(path);
    const auto refused = openInputFile(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "not a regular file");
  }
  const auto missing = openInputFile(scratch / "missing");
  ASSERT_FALSE(missing.ok());
  // The wording comes from the system, so only its presence is checked.
  EXPECT_FALSE(missing.error().message.empty());
}

TEST(InputFileWin32, OpensItsOwnExecutableByThePathTheSystemGives) {
  const auto self = selfExecutablePath();
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->ends_with(".exe")) << *self;
  auto file = openInputFile(*self);
  ASSERT_TRUE(file.ok()) << file.error().message;
  // The length is compared with the one the standard library finds for the same path.
  EXPECT_EQ((*file)->length(), std::filesystem::file_size(std::filesystem::u8path(*self)));
}

}  // namespace
}  // namespace qm::platform
