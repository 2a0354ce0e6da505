/*
 * Checks which kinds of path openInputFile() accepts, by the exact message, and that reads reach
 * offsets beyond 32 bits.
 */
#include "platform/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

std::string messageOf(const Result<std::unique_ptr<InputFile>>& result) {
  return result.ok() ? "(opened)" : result.error().message;
}

TEST(InputFile, OpensRegularFilesOnlyAndNeverWaitsOnAFifo) {
  platform::testing::TempFolder scratch;
  scratch.file("file", 10);
  scratch.folder("folder");
  // Nobody ever opens this FIFO for writing, so an open that waited for a writer would hang the
  // test.
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
  scratch.link(scratch / "file", "link");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"file", "(opened)"},
      {"link", "(opened)"},  // the user named it; links are followed
      {"fifo", "not a regular file"},
      {"folder", "not a regular file"},
      {"missing", "No such file or directory"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(messageOf(openInputFile(scratch / c.name)), c.message) << c.name;
  EXPECT_EQ(messageOf(openInputFile("/dev/null")), "not a regular file");
}

TEST(InputFile, ReadsAtOffsetsOfASparseFileBeyondFourGigabytes) {
  platform::testing::TempFolder scratch;
  const std::string path = scratch / "sparse";
  // 5 GiB, 5368709120 bytes. The file is stretched to four bytes less and "tail" appended, so
  // those bytes end exactly at this length while the hole before them need not take up disk space.
  constexpr std::uint64_t kLength = std::uint64_t{5} << 30;
  { std::ofstream(path) << ""; }
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kLength - 4)), 0);
  { std::ofstream(path, std::ios::app | std::ios::binary) << "tail"; }
  auto file = openInputFile(path);
  ASSERT_TRUE(file.ok()) << messageOf(file);
  EXPECT_EQ((*file)->length(), kLength);
  std::array<std::byte, 4> tail{};
  ASSERT_TRUE((*file)->readAt(kLength - 4, tail));
  EXPECT_EQ(std::memcmp(tail.data(), "tail", 4), 0);
  // Only three bytes remain from here, so a read of four must fail.
  EXPECT_FALSE((*file)->readAt(kLength - 3, tail));
}

}  // namespace
}  // namespace qm::platform
