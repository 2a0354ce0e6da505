#include "platform/private_temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace qm {
namespace {

const DirectoryMessages kMessages{"unavailable", "not private"};

std::string messageOf(const Result<PrivateDirectory>& result) {
  return result.ok() ? "(accepted)" : result.error().message;
}

class PrivateTempDirTest : public ::testing::Test {
 protected:
  uid_t me = ::geteuid();
  platform::testing::TempFolder scratch;
};

TEST_F(PrivateTempDirTest, UsesTheRuntimeDirectoryWhenItIsPrivate) {
  const auto base = openPrivateTemporaryBase({scratch.path(), "/nonexistent"}, me, kMessages);
  ASSERT_TRUE(base.ok()) << messageOf(base);
  EXPECT_EQ(base->path(), scratch.path());
}

TEST_F(PrivateTempDirTest, OtherwiseMakesAPrivateFolderUnderTheTemporaryFolder) {
  ::chmod(scratch.path().c_str(), 01777);  // shared, like /tmp
  const auto base = openPrivateTemporaryBase({std::nullopt, scratch.path() + "//"}, me, kMessages);
  ASSERT_TRUE(base.ok()) << messageOf(base);
  const std::string expected = scratch / ("quillmark-" + std::to_string(me));
  EXPECT_EQ(base->path(), expected);
  struct stat status {};
  ASSERT_EQ(::lstat(expected.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  // The second start finds it there.
  EXPECT_TRUE(openPrivateTemporaryBase({"", scratch.path()}, me, kMessages).ok());
}

TEST_F(PrivateTempDirTest, IgnoresRelativeValues) {
  const auto base = openPrivateTemporaryBase({"relative/run", scratch.path()}, me, kMessages);
  ASSERT_TRUE(base.ok()) << messageOf(base);
  EXPECT_EQ(base->path(), scratch / ("quillmark-" + std::to_string(me)));
}

TEST_F(PrivateTempDirTest, RefusesUnsafeFolders) {
  const std::string target = scratch / "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  const std::string link = scratch / "link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string open = scratch / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  ::chmod(open.c_str(), 0777);
  const std::string groupReadable = scratch / "group";
  ASSERT_EQ(::mkdir(groupReadable.c_str(), 0700), 0);
  ::chmod(groupReadable.c_str(), 0750);
  const std::string othersReadable = scratch / "others";
  ASSERT_EQ(::mkdir(othersReadable.c_str(), 0700), 0);
  ::chmod(othersReadable.c_str(), 0705);
  const std::string othersEnterable = scratch / "enterable";
  ASSERT_EQ(::mkdir(othersEnterable.c_str(), 0700), 0);
  ::chmod(othersEnterable.c_str(), 0701);
  const std::string file = scratch / "file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }

  const struct {
    const char* what;
    std::string path;
    uid_t owner;
    const char* message;
  } cases[] = {
      {"private", target, me, "(accepted)"},
      {"symbolic link", link, me, "not private"},
      {"mode 0777", open, me, "not private"},
      {"mode 0750", groupReadable, me, "not private"},
      {"mode 0705", othersReadable, me, "not private"},
      {"mode 0701", othersEnterable, me, "not private"},
      // The owner check: the folder is ours, the launch runs as somebody else.
      {"someone else's", target, me + 1, "not private"},
      {"a file", file, me, "not private"},
      {"missing", scratch / "missing", me, "unavailable"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf(openPrivateTemporaryBase({c.path, std::nullopt}, c.owner, kMessages)),
              c.message)
        << c.what;
  }
}

TEST_F(PrivateTempDirTest, RefusesAPlantedPerUserFolder) {
  ::chmod(scratch.path().c_str(), 01777);
  const std::string elsewhere = scratch / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  const std::string planted = scratch / ("quillmark-" + std::to_string(me));
  ASSERT_EQ(::symlink(elsewhere.c_str(), planted.c_str()), 0);
  EXPECT_EQ(messageOf(openPrivateTemporaryBase({std::nullopt, scratch.path()}, me, kMessages)),
            "not private");
  EXPECT_EQ(messageOf(openPrivateTemporaryBase({std::nullopt, scratch / "none"}, me, kMessages)),
            "unavailable");
}

TEST_F(PrivateTempDirTest, ChildFolders) {
  const auto base = PrivateDirectory::open(scratch.path(), me, kMessages);
  ASSERT_TRUE(base.ok());
  const auto created = base->createChild("E_NFF", me, kMessages);
  ASSERT_TRUE(created.ok()) << messageOf(created);
  EXPECT_EQ(created->path(), scratch / "E_NFF");
  EXPECT_TRUE(std::filesystem::is_directory(scratch / "E_NFF"));
  // An existing folder is used as it is.
  const std::string marker = scratch / "E_NFF/kept";
  { std::FILE* f = std::fopen(marker.c_str(), "w"); std::fclose(f); }
  EXPECT_TRUE(base->createChild("E_NFF", me, kMessages).ok());
  EXPECT_TRUE(std::filesystem::exists(marker));

  ASSERT_EQ(::symlink("/tmp", (scratch / "linked").c_str()), 0);
  EXPECT_EQ(messageOf(base->createChild("linked", me, kMessages)), "not private");
  ASSERT_EQ(::mkdir((scratch / "wide").c_str(), 0700), 0);
  ::chmod((scratch / "wide").c_str(), 0777);
  EXPECT_EQ(messageOf(base->createChild("wide", me, kMessages)), "not private");
  EXPECT_EQ(messageOf(base->createChild("E_NFF", me + 1, kMessages)), "not private");
}

}  // namespace
}  // namespace qm
