#include "platform/private_temp_dir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/testing/child_outcome.h"
#include "platform/testing/temp_folder.h"
#include "base/unique_fd.h"

namespace qm::platform {
namespace {

const DirectoryMessages kMessages{"unavailable", "not private"};

std::string messageOf(const Result<PrivateDirectory>& result) {
  return result.ok() ? "(accepted)" : result.error().message;
}

mode_t modeOf(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class PrivateTempDirTest : public ::testing::Test {
 protected:
  Result<PrivateDirectory> base(const TemporaryEnvironment& environment, uid_t owner) {
    return openPrivateTemporaryBase(
        environment, owner, kMessages,
        [this](const std::string& warning) { warnings.push_back(warning); });
  }
  Result<PrivateDirectory> base(const TemporaryEnvironment& environment) {
    return base(environment, me);
  }
  std::string perUser() const { return scratch / ("quillmark-" + std::to_string(me)); }

  uid_t me = ::geteuid();
  platform::testing::TempFolder scratch;
  std::vector<std::string> warnings;
};

TEST_F(PrivateTempDirTest, UsesTheRuntimeDirectoryWhenItIsPrivate) {
  const auto opened = base({scratch.path(), "/nonexistent"});
  ASSERT_TRUE(opened.ok()) << messageOf(opened);
  EXPECT_EQ(opened->path(), scratch.path());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrivateTempDirTest, OtherwiseMakesAPrivateFolderUnderTheTemporaryFolder) {
  ::chmod(scratch.path().c_str(), 01777);  // shared, like /tmp
  const auto opened = base({std::nullopt, scratch.path() + "//"});
  ASSERT_TRUE(opened.ok()) << messageOf(opened);
  EXPECT_EQ(opened->path(), perUser());
  EXPECT_EQ(modeOf(perUser()), 0700u);
  // The second start finds it there.
  EXPECT_TRUE(base({"", scratch.path()}).ok());
  EXPECT_TRUE(warnings.empty());
}

// A runtime directory that is set but not the user's own private folder (a
// stale value after su, a relative one) is passed over with one warning that
// names it, and the per-user folder is used.
TEST_F(PrivateTempDirTest, PassesOverARuntimeDirectoryThatIsNotTheUsersOwn) {
  const std::string run = scratch / "run";
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  const std::string shared = scratch / "tmp";
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  const struct {
    const char* what;
    std::string value;
    uid_t runOwner;
    const char* warning;
  } cases[] = {
      {"relative", "relative/run", me,
       "The runtime directory relative/run is passed over (not an absolute path)."},
      {"another user's", run, me + 1, "is passed over (owned by user "},
      {"missing", scratch / "missing", me, "/missing is passed over (No such file or directory)."},
  };
  for (const auto& c : cases) {
    warnings.clear();
    const auto opened = base({c.value, shared}, c.runOwner);
    if (c.runOwner == me) {
      ASSERT_TRUE(opened.ok()) << c.what << ": " << messageOf(opened);
      EXPECT_EQ(opened->path(), shared + "/quillmark-" + std::to_string(me)) << c.what;
      EXPECT_EQ(warnings.size(), 1u) << c.what;
    }
    // (The pretended user owns none of the folders made next, so the start
    // fails further on; what matters here is the first warning.)
    ASSERT_FALSE(warnings.empty()) << c.what;
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << c.what << ": " << warnings[0];
  }
}

TEST_F(PrivateTempDirTest, RefusesUnsafeFoldersAndNamesThem) {
  const std::string target = scratch / "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  const std::string link = scratch / "link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const auto folderWithMode = [&](const char* name, mode_t mode) {
    const std::string path = scratch / name;
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
    ::chmod(path.c_str(), mode);
    return path;
  };
  const std::string open = folderWithMode("open", 0777);
  const std::string groupReadable = folderWithMode("group", 0750);
  const std::string othersEnter = folderWithMode("others-enter", 0701);
  const std::string othersRead = folderWithMode("others-read", 0705);
  const std::string file = scratch / "file";
  scratch.file("file");

  const struct {
    const char* what;
    std::string path;
    uid_t owner;
    std::string message;
  } cases[] = {
      {"private", target, me, "(accepted)"},
      {"symbolic link", link, me, "not private (" + link + ": a symbolic link)"},
      {"mode 0777", open, me, "not private (" + open + ": open to other users, mode 0777)"},
      {"mode 0750", groupReadable, me,
       "not private (" + groupReadable + ": open to other users, mode 0750)"},
      {"mode 0701", othersEnter, me,
       "not private (" + othersEnter + ": open to other users, mode 0701)"},
      {"mode 0705", othersRead, me,
       "not private (" + othersRead + ": open to other users, mode 0705)"},
      // The owner check: the folder is ours, the launch runs as somebody else.
      {"someone else's", target, me + 1,
       "not private (" + target + ": owned by user " + std::to_string(me) + ")"},
      {"a file", file, me, "not private (" + file + ": not a directory)"},
      {"missing", scratch / "missing", me,
       "unavailable (" + scratch / "missing" + ": No such file or directory)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf(PrivateDirectory::open(c.path, c.owner, kMessages)), c.message) << c.what;
  }
}

// Whatever someone else put under the per-user name, the start goes on in a
// fresh private folder of its own, after one warning naming what was refused;
// and nothing of theirs is used or touched.
TEST_F(PrivateTempDirTest, APlantedPerUserFolderIsPassedOverForAFreshOne) {
  ::chmod(scratch.path().c_str(), 01777);
  const std::string elsewhere = scratch / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
    uid_t owner;
    std::string reason;
  } cases[] = {
      {"a link",
       [&](const std::string& p) { ASSERT_EQ(::symlink(elsewhere.c_str(), p.c_str()), 0); }, me,
       "a symbolic link"},
      {"open to all",
       [](const std::string& p) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0777);
       },
       me, "open to other users, mode 0777"},
      {"a file", [&](const std::string& p) { std::ofstream(p) << "x"; }, me, "not a directory"},
      // Made by "another user": the run's user is someone other than its owner.
      {"another user's", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, me + 1,
       "owned by user " + std::to_string(me)},
  };
  for (const auto& c : cases) {
    warnings.clear();
    const std::string planted = scratch / ("quillmark-" + std::to_string(c.owner));
    c.plant(planted);
    const auto opened = base({std::nullopt, scratch.path()}, c.owner);
    if (c.owner == me) {
      ASSERT_TRUE(opened.ok()) << c.what << ": " << messageOf(opened);
      EXPECT_NE(opened->path(), planted) << c.what;
      EXPECT_EQ(opened->path().rfind(planted + "-", 0), 0u) << c.what << ": " << opened->path();
      EXPECT_EQ(modeOf(opened->path()), 0700u) << c.what;
    } else {
      // The fresh folder is made as the real user, so it is refused in turn
      // for the pretended one, naming it.
      ASSERT_FALSE(opened.ok()) << c.what;
      EXPECT_EQ(messageOf(opened).rfind("not private (" + planted + "-", 0), 0u)
          << messageOf(opened);
    }
    ASSERT_EQ(warnings.size(), 1u) << c.what;
    EXPECT_EQ(warnings[0], "The per-user folder " + planted + " is passed over (" + c.reason +
                               "); this start uses a private folder of its own beside it.")
        << c.what;
    std::filesystem::remove_all(planted);
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// Somebody else's own private folder under the name cannot even be opened by
// us; it is passed over like the rest. That takes two real users: as root,
// the test makes the folder and then starts as "nobody" in a child.
TEST_F(PrivateTempDirTest, AnotherUsersOwnPrivateFolderUnderTheNameIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
  constexpr uid_t kNobody = 65534;
  ::chmod(scratch.path().c_str(), 01777);
  const std::string planted = scratch / ("quillmark-" + std::to_string(kNobody));
  ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
  const auto childOutcome = platform::testing::outcomeInChild([&] {
    if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      return std::string("(could not become nobody)");
    }
    const auto opened = base({std::nullopt, scratch.path()}, kNobody);
    return (opened.ok() ? opened->path() : messageOf(opened)) + "\n" +
           (warnings.empty() ? "" : warnings.front());
  });
  ASSERT_TRUE(childOutcome.has_value());
  const std::string& outcome = *childOutcome;
  const std::string openedPath = outcome.substr(0, outcome.find('\n'));
  EXPECT_EQ(openedPath.rfind(planted + "-", 0), 0u) << outcome;
  EXPECT_EQ(outcome.substr(outcome.find('\n') + 1),
            "The per-user folder " + planted +
                " is passed over (owned by user 0); this start uses a private folder of its own "
                "beside it.");
}

// The folders beside a squatted per-user name, "quillmark-<uid>-XXXXXX".
class SquattedTempDirTest : public PrivateTempDirTest {
 protected:
  void SetUp() override {
    ::chmod(scratch.path().c_str(), 01777);
    ASSERT_EQ(::symlink("/", perUser().c_str()), 0);
  }
  std::string beside(const std::string& suffix) const { return perUser() + "-" + suffix; }
  std::vector<std::string> entriesBeside() const {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      if (entry.path().string().starts_with(perUser() + "-")) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

TEST_F(SquattedTempDirTest, EveryStartUsesTheFolderTheFirstOneMade) {
  std::string first;
  for (int start = 0; start < 4; ++start) {
    const auto opened = base({std::nullopt, scratch.path()});
    ASSERT_TRUE(opened.ok()) << messageOf(opened);
    if (start == 0) first = opened->path();
    EXPECT_EQ(opened->path(), first) << "start " << start;
  }
  EXPECT_EQ(entriesBeside(), std::vector<std::string>{first});
  EXPECT_EQ(modeOf(first), 0700u);
  EXPECT_EQ(warnings.size(), 4u);
}

// A start uses the first folder of ours beside the name and removes every
// other one that no running start holds, with what is in it; folders that
// are not ours, or not named as we name them, stay.
TEST_F(SquattedTempDirTest, FoldersOfOursThatNobodyUsesAreRemoved) {
  for (const char* ours : {"AAAAAA", "BBBBBB", "CCCCCC"}) {
    ASSERT_EQ(::mkdir(beside(ours).c_str(), 0700), 0);
    scratch.folder(std::filesystem::path(beside(ours)).filename().string() + "/E_NFF");
    std::ofstream(beside(ours) + "/E_NFF/krnln.fnr") << "kernel";
  }
  const std::string kept = scratch / "kept";
  std::ofstream(kept) << "not in the folder";
  ASSERT_EQ(::symlink(kept.c_str(), (beside("CCCCCC") + "/E_NFF/link").c_str()), 0);
  ASSERT_EQ(::mkdir(beside("DDDDDD").c_str(), 0700), 0);
  ::chmod(beside("DDDDDD").c_str(), 0755);
  std::ofstream(beside("EEEEEE")) << "a file";
  ASSERT_EQ(::mkdir(beside("FFFFFFF").c_str(), 0700), 0);
  // A running start holds BBBBBB.
  UniqueFd running(::open(beside("BBBBBB").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(running.get(), LOCK_SH), 0);

  const auto opened = base({std::nullopt, scratch.path()});
  ASSERT_TRUE(opened.ok()) << messageOf(opened);
  EXPECT_EQ(opened->path(), beside("AAAAAA"));
  EXPECT_EQ(entriesBeside(),
            (std::vector<std::string>{beside("AAAAAA"), beside("BBBBBB"), beside("DDDDDD"),
                                      beside("EEEEEE"), beside("FFFFFFF")}));
  EXPECT_TRUE(std::filesystem::exists(beside("AAAAAA") + "/E_NFF/krnln.fnr"));
  EXPECT_TRUE(std::filesystem::exists(kept));

  // While the first one holds AAAAAA, a second start shares it, and it
  // cannot take BBBBBB from the running start either.
  const auto second = base({std::nullopt, scratch.path()});
  ASSERT_TRUE(second.ok()) << messageOf(second);
  EXPECT_EQ(second->path(), beside("AAAAAA"));
  EXPECT_TRUE(std::filesystem::exists(beside("BBBBBB") + "/E_NFF/krnln.fnr"));
}

TEST_F(PrivateTempDirTest, ATemporaryFolderThatCannotBeOpenedIsNamed) {
  const std::string none = scratch / "none";
  EXPECT_EQ(messageOf(base({std::nullopt, none})),
            "unavailable (" + none + ": No such file or directory)");
}

TEST_F(PrivateTempDirTest, ChildFolders) {
  const auto opened = PrivateDirectory::open(scratch.path(), me, kMessages);
  ASSERT_TRUE(opened.ok());
  const auto created = opened->createChild("E_NFF", me, kMessages);
  ASSERT_TRUE(created.ok()) << messageOf(created);
  EXPECT_EQ(created->path(), scratch / "E_NFF");
  EXPECT_TRUE(std::filesystem::is_directory(scratch / "E_NFF"));
  // An existing folder is used as it is.
  scratch.file("E_NFF/kept");
  EXPECT_TRUE(opened->createChild("E_NFF", me, kMessages).ok());
  EXPECT_TRUE(std::filesystem::exists(scratch / "E_NFF/kept"));

  ASSERT_EQ(::symlink("/tmp", (scratch / "linked").c_str()), 0);
  EXPECT_EQ(messageOf(opened->createChild("linked", me, kMessages)),
            "not private (" + scratch / "linked" + ": a symbolic link)");
  ASSERT_EQ(::mkdir((scratch / "wide").c_str(), 0700), 0);
  ::chmod((scratch / "wide").c_str(), 0777);
  EXPECT_EQ(messageOf(opened->createChild("wide", me, kMessages)),
            "not private (" + scratch / "wide" + ": open to other users, mode 0777)");
  EXPECT_EQ(messageOf(opened->createChild("E_NFF", me + 1, kMessages)),
            "not private (" + scratch / "E_NFF" + ": owned by user " + std::to_string(me) + ")");
}

}  // namespace
}  // namespace qm::platform
