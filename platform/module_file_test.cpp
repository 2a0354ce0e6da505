#include "platform/module_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

std::vector<std::byte> bytesOf(std::string_view text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lstat() reports on a link itself, not on its target. 0 stands for a failed call.
ino_t inodeOf(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class ModuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened =
        PrivateDirectory::open(scratch.path(), ::geteuid(), {"unavailable", "not private"});
    ASSERT_TRUE(opened.ok());
    directory.emplace(std::move(*opened));
  }

  // Hidden files count too, and so would a leftover scratch file; the iterator leaves out "." and
  // "..".
  std::size_t entryCount() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      ++count;
    }
    return count;
  }

  platform::testing::TempFolder scratch;
  // Empty until SetUp() has opened the folder. Declared after scratch, and so destroyed before it.
  std::optional<PrivateDirectory> directory;
};

TEST_F(ModuleFileTest, WritesTheModuleAndLeavesNothingElse) {
  ASSERT_TRUE(installModuleFile(*directory, "EThread.qml", bytesOf("library bytes")));
  EXPECT_EQ(contentOf(scratch / "EThread.qml"), "library bytes");
  // Empty content must still create the file: a missing file does not count as holding the same
  // bytes.
  ASSERT_TRUE(installModuleFile(*directory, "empty.qml", {}));
  EXPECT_EQ(contentOf(scratch / "empty.qml"), "");
  EXPECT_EQ(entryCount(), 2u);
}

TEST_F(ModuleFileTest, LeavesAFileWithTheSameBytesAsItIs) {
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("same")));
  const ino_t before = inodeOf(scratch / "krnln.fnr");
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("same")));
  // Equal bytes skip the write; a rename would have brought in another inode.
  EXPECT_EQ(inodeOf(scratch / "krnln.fnr"), before);
}

// A new file takes the name; a process that had the old one open keeps it.
TEST_F(ModuleFileTest, ReplacesByRenamingNeverInPlace) {
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("old module, longer")));
  std::ifstream held(scratch / "krnln.fnr", std::ios::binary);
  const ino_t before = inodeOf(scratch / "krnln.fnr");
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("new")));
  EXPECT_NE(inodeOf(scratch / "krnln.fnr"), before);
  EXPECT_EQ(contentOf(scratch / "krnln.fnr"), "new");
  const std::string stillOld{std::istreambuf_iterator<char>(held),
                             std::istreambuf_iterator<char>()};
  EXPECT_EQ(stillOld, "old module, longer");
  EXPECT_EQ(entryCount(), 1u);
}

TEST_F(ModuleFileTest, ReplacesASymbolicLinkItselfNotWhatItPointsAt) {
  const std::string outside = scratch / "outside";
  { std::ofstream(outside) << "untouched"; }
  ASSERT_EQ(::symlink(outside.c_str(), (scratch / "krnln.fnr").c_str()), 0);
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("module")));
  EXPECT_EQ(contentOf(outside), "untouched");
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch / "krnln.fnr")));
}

// Opening a FIFO for reading waits for a writer; the comparison must not.
TEST_F(ModuleFileTest, AFifoUnderTheNameIsReplacedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((scratch / "krnln.fnr").c_str(), 0600), 0);
  ASSERT_TRUE(installModuleFile(*directory, "krnln.fnr", bytesOf("module")));
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch / "krnln.fnr")));
  EXPECT_EQ(contentOf(scratch / "krnln.fnr"), "module");
}

TEST_F(ModuleFileTest, AModuleThatCannotBeWrittenNamesTheCauseAndLeavesNoTrace) {
  // A file cannot be renamed over a folder, so this failure comes after the scratch file has been
  // written and closed.
  ASSERT_EQ(::mkdir((scratch / "taken").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((scratch / "taken/inside").c_str(), 0700), 0);
  const Status onFolder = installModuleFile(*directory, "taken", bytesOf("module"));
  ASSERT_FALSE(onFolder);
  EXPECT_EQ(onFolder.error().message, "Is a directory");
  // The one entry is "taken"; what lies inside it is not counted.
  EXPECT_EQ(entryCount(), 1u);

  // The lambda keeps limit alive for the installation alone. The text has 21 bytes, more than the
  // 8 given as the limit.
  const Status tooLarge = [&] {
    platform::testing::FileSizeLimit limit(8);
    return installModuleFile(*directory, "krnln.fnr", bytesOf("more than eight bytes"));
  }();
  ASSERT_FALSE(tooLarge);
  EXPECT_EQ(tooLarge.error().message, "File too large");
  EXPECT_EQ(entryCount(), 1u);
}

// A start killed while it wrote leaves its hidden file; the next start
// removes those of processes that are gone, and nothing else.
std::string readThrough(const OpenModuleFile& file) {
  std::string content;
  const bool read = file.readAll([&](std::span<const std::byte> piece) {
    content.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  });
  return read ? content : "(read failed: " + content + ")";
}

// A module is opened as it is to be checked: a regular file only, without
// following a link or waiting on a FIFO, and read whole in pieces.
TEST_F(ModuleFileTest, OpensOnlyARegularFileAndReadsItWhole) {
  std::string large(200 * 1024, 'x');
  large.back() = 'y';
  std::ofstream(scratch / "large.qml", std::ios::binary) << large;
  std::ofstream(scratch / "empty.qml", std::ios::binary).flush();
  ASSERT_EQ(::symlink((scratch / "large.qml").c_str(), (scratch / "link.qml").c_str()), 0);
  ASSERT_EQ(::mkfifo((scratch / "fifo.qml").c_str(), 0600), 0);
  scratch.folder("folder.qml");

  const auto file = OpenModuleFile::open(*directory, "large.qml");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size(), large.size());
  EXPECT_EQ(readThrough(*file), large);
  const auto empty = OpenModuleFile::open(*directory, "empty.qml");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(readThrough(*empty), "");
  for (const char* refused : {"link.qml", "fifo.qml", "folder.qml", "missing.qml"})
    EXPECT_FALSE(OpenModuleFile::open(*directory, refused).has_value()) << refused;
}

// A file whose length changes after it was opened is not read as whole.
TEST_F(ModuleFileTest, AFileThatGrowsOrShrinksAfterTheOpenIsNotReadWhole) {
  std::ofstream(scratch / "module.qml", std::ios::binary) << "module";
  const auto file = OpenModuleFile::open(*directory, "module.qml");
  ASSERT_TRUE(file.has_value());
  std::ofstream(scratch / "module.qml", std::ios::binary | std::ios::app) << " and more";
  EXPECT_EQ(readThrough(*file), "(read failed: )");
  std::filesystem::resize_file(scratch / "module.qml", 3);
  EXPECT_EQ(readThrough(*file), "(read failed: mod)");
}

TEST_F(ModuleFileTest, RemovesTheScratchFilesOfProcessesThatAreGone) {
  const pid_t gone = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  const std::string mine = ".qm-unpack-" + std::to_string(::getpid()) + "-3";
  const std::string stale = ".qm-unpack-" + std::to_string(gone) + "-0";
  for (const std::string& name :
       {mine, stale, std::string(".qm-unpack-x-1"), std::string("krnln.fnr")}) {
    std::ofstream(scratch / name) << "x";
  }
  removeStaleScratchFiles(*directory);
  EXPECT_TRUE(std::filesystem::exists(scratch / mine));
  EXPECT_FALSE(std::filesystem::exists(scratch / stale));
  EXPECT_TRUE(std::filesystem::exists(scratch / ".qm-unpack-x-1"));
  EXPECT_TRUE(std::filesystem::exists(scratch / "krnln.fnr"));
}

}  // namespace
}  // namespace qm::platform
