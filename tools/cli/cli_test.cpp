// quillmark-cli on fixture folders: the lists it prints and the files it
// deletes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/private_mount.h"
#include "platform/testing/sanitizers.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::vector<std::string> lines;
  int status = -1;
};

// Runs the tool with `args` (shell words), taking standard output. The suite
// runs it on a Chinese desktop (LANGUAGE=zh_CN); `environment` (shell
// assignments) may set another.
Outcome runCli(const std::string& args, const std::string& streams = "2>/dev/null",
               const std::string& environment = "") {
  const std::string command = environment + " " + std::string(QM_CLI_PATH) + " " + args + " " + streams;
  FILE* pipe = popen(command.c_str(), "r");
  Outcome outcome;
  if (pipe == nullptr) return outcome;
  std::string text;
  char buffer[4096];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, read);
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
  return outcome;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    history_ = root_ / "Work" / "History";
    fs::create_directories(history_);
    for (const char* name : {"a.~(1).dat", "a.~(2).dat"}) std::ofstream(history_ / name) << "x";
  }

  std::string quoted(const fs::path& path) const {
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
  }

  qm::platform::testing::TempFolder temp_;
  const fs::path root_{temp_.path()};
  fs::path history_;
};

const std::vector<std::string> kListsAfterScan = {
    "== source ==", "a.~(1).dat", "a.~(2).dat", "文件总大小:0M", "== keep ==", "a.~(2).dat",
    "保留文件大小:0M", "== delete ==", "a.~(1).dat", "待删除大小:0M"};
const std::vector<std::string> kEmptyLists = {"== source ==", "== keep ==", "== delete =="};

// The confirmation's lines for the deletion of `files` files in `folder`.
std::vector<std::string> confirmation(int files, const std::filesystem::path& folder) {
  return {"[提示] 此操作不可逆，确认删除？",
          "[提示] 将删除 " + std::to_string(files) + " 个文件（共 0M），位于：" + folder.string()};
}

TEST_F(CliTest, PrintsTheThreeLists) {
  const Outcome outcome = runCli(quoted(history_));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.lines, kListsAfterScan);
}

TEST_F(CliTest, DeleteDeletesExactlyTheDeleteList) {
  const Outcome outcome = runCli("--delete " + quoted(history_));
  EXPECT_EQ(outcome.status, 0);
  std::vector<std::string> expected = kListsAfterScan;
  for (const std::string& line : confirmation(1, history_)) expected.push_back(line);
  expected.push_back("[提示] 处理完毕！");
  expected.insert(expected.end(), kEmptyLists.begin(), kEmptyLists.end());
  EXPECT_EQ(outcome.lines, expected);
  EXPECT_FALSE(fs::exists(history_ / "a.~(1).dat"));
  EXPECT_TRUE(fs::exists(history_ / "a.~(2).dat"));
}

TEST_F(CliTest, SpeaksTheDesktopsLanguage) {
  const Outcome outcome = runCli("--delete " + quoted(history_), "2>/dev/null", "LANGUAGE= LC_ALL=en_US.UTF-8");
  const std::vector<std::string> expected = {
      "== source ==", "a.~(1).dat", "a.~(2).dat", "Total size: 0M", "== keep ==", "a.~(2).dat",
      "Size kept: 0M", "== delete ==", "a.~(1).dat", "Size to delete: 0M",
      "[Notice] This cannot be undone. Delete the files?",
      "[Notice] 1 file (0M) will be deleted, in: " + history_.string(), "[Notice] Done!",
      "== source ==", "== keep ==", "== delete =="};
  EXPECT_EQ(outcome.lines, expected);
}

TEST_F(CliTest, DeleteCancelChangesNothing) {
  const Outcome outcome = runCli("--delete-cancel " + quoted(history_));
  EXPECT_EQ(outcome.status, 0) << "the cancellation asked for was done";
  std::vector<std::string> expected = kListsAfterScan;
  for (const std::string& line : confirmation(1, history_)) expected.push_back(line);
  expected.insert(expected.end(), kListsAfterScan.begin(), kListsAfterScan.end());
  EXPECT_EQ(outcome.lines, expected);
  EXPECT_TRUE(fs::exists(history_ / "a.~(1).dat"));
}

TEST_F(CliTest, PathsPrintsFileItemsWithTheirFolders) {
  const Outcome outcome = runCli("--paths " + quoted(history_));
  const std::string folder = history_.string() + "/";
  std::vector<std::string> expected = kListsAfterScan;
  for (int index : {1, 2, 5, 8}) expected[index] = folder + expected[index];
  EXPECT_EQ(outcome.lines, expected);
}

TEST_F(CliTest, NothingToDeleteLeavesTheButtonDisabled) {
  fs::remove(history_ / "a.~(1).dat");
  const Outcome outcome = runCli("--delete " + quoted(history_));
  EXPECT_EQ(outcome.status, 0);
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.back(), "delete button disabled");
  EXPECT_TRUE(fs::exists(history_ / "a.~(2).dat"));
}

TEST_F(CliTest, ARefusedPathShowsTheWarningAndEndsWithStatus1) {
  std::ofstream(root_ / "Work" / "FileHistory") << "x";
  struct Case {
    fs::path path;
    std::string warning;
  };
  const Case cases[] = {
      {root_ / "Work", "文件名不匹配，禁止拖入！"},
      {root_ / "None" / "History",
       "无法打开文件夹“" + (root_ / "None" / "History").string() + "”（No such file or directory），禁止拖入！"},
      {root_ / "Work" / "FileHistory",
       "无法打开文件夹“" + (root_ / "Work" / "FileHistory").string() + "”（Not a directory），禁止拖入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = runCli("--delete " + quoted(c.path));
    EXPECT_EQ(outcome.status, 1);
    std::vector<std::string> expected = {"[警告] " + c.warning};
    expected.insert(expected.end(), kEmptyLists.begin(), kEmptyLists.end());
    EXPECT_EQ(outcome.lines, expected);
    const Outcome errors = runCli(quoted(c.path), "2>&1 >/dev/null");
    EXPECT_EQ(errors.lines,
              std::vector<std::string>{"quillmark-cli: " + c.path.string() + " was not taken: " + c.warning});
  }
}

TEST_F(CliTest, OutputThatCannotBeWrittenEndsWithStatus1) {
  for (const std::string& args : {quoted(history_), std::string("--help")}) {
    SCOPED_TRACE(args);
    const Outcome outcome = runCli(args, ">/dev/full 2>&1");
    EXPECT_EQ(outcome.status, 1);
    const Outcome errors = runCli(args, "2>&1 >/dev/full");
    EXPECT_EQ(errors.lines,
              std::vector<std::string>{"quillmark-cli: the output could not be written: No space left on device"});
  }
}

TEST_F(CliTest, ADeletionThatLeavesFilesNamesThemAndEndsWithStatus3) {
  const fs::path mounted = root_ / "Mounted";
  fs::create_directories(mounted);
  const auto result = qm::platform::testing::withPrivateFileSystem(mounted.string(), "size=64k", [&] {
    fs::create_directories(mounted / "History");
    for (const char* name : {"a.~(1).dat", "a.~(2).dat"}) std::ofstream(mounted / "History" / name) << "x";
    if (::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string(1, '\0');
    }
    const Outcome outcome = runCli("--delete " + quoted(mounted / "History"), "2>&1");
    std::string text = std::to_string(outcome.status) + "\n";
    for (const std::string& line : outcome.lines) text += line + "\n";
    return text;
  });
  if (!result) GTEST_SKIP() << "no private mount here (needs root and mount namespaces)";
  const std::string folder = (mounted / "History").string();
  std::string expected = "3\n";
  for (const std::string& line : kListsAfterScan) expected += line + "\n";
  for (const std::string& line : confirmation(1, mounted / "History")) expected += line + "\n";
  expected += "[提示] 处理完毕！未能删除 1 个文件：a.~(1).dat（Read-only file system）\n";
  for (const std::string& line : kEmptyLists) expected += line + "\n";
  expected += "quillmark-cli: not deleted: " + folder + "/a.~(1).dat: Read-only file system\n";
  EXPECT_EQ(*result, expected);
}

TEST_F(CliTest, AFolderOnAnotherFileSystemIsNotEnteredAndIsCountedInTheWarning) {
  const fs::path mounted = history_ / "mounted";
  fs::create_directories(mounted);
  const auto result = qm::platform::testing::withPrivateFileSystem(mounted.string(), "size=64k", [&] {
    for (const char* name : {"a.~(1).dat", "a.~(3).dat"}) std::ofstream(mounted / name) << "x";
    const Outcome outcome = runCli("--delete " + quoted(history_), "2>&1");
    std::string text = std::to_string(outcome.status) + "\n";
    for (const std::string& line : outcome.lines) text += line + "\n";
    return text + (fs::exists(mounted / "a.~(1).dat") ? "kept in the mount\n" : "");
  });
  if (!result) GTEST_SKIP() << "no private mount here (needs root and mount namespaces)";
  std::string expected = "0\n[警告] 有 1 个文件夹未能列出，已略过，其中的文件不会被删除（位于其他文件系统：1 个文件夹）。\n";
  for (const std::string& line : kListsAfterScan) expected += line + "\n";
  for (const std::string& line : confirmation(1, history_)) expected += line + "\n";
  expected += "[提示] 处理完毕！\n";
  for (const std::string& line : kEmptyLists) expected += line + "\n";
  expected += "kept in the mount\n";
  EXPECT_EQ(*result, expected);
}

TEST_F(CliTest, APathThatIsNotUtf8IsRefusedAndNothingIsDeleted) {
  // "a" and a byte that is not UTF-8; beside it the folder that the byte's
  // replacement character would name.
  for (const char* folder : {"a\xff", "a\xef\xbf\xbd"}) {
    fs::create_directories(root_ / folder / "History");
    for (const char* name : {"a.~(1).dat", "a.~(2).dat"}) {
      std::ofstream(root_ / folder / "History" / name) << "x";
    }
  }
  const Outcome outcome = runCli("--delete " + quoted(root_ / "a\xff" / "History"));
  EXPECT_EQ(outcome.status, 1);
  std::vector<std::string> expected = {"[警告] 文件夹路径含有无法识别的字符，禁止拖入！"};
  expected.insert(expected.end(), kEmptyLists.begin(), kEmptyLists.end());
  EXPECT_EQ(outcome.lines, expected);
  EXPECT_TRUE(fs::exists(root_ / "a\xff" / "History" / "a.~(1).dat"));
  EXPECT_TRUE(fs::exists(root_ / "a\xef\xbf\xbd" / "History" / "a.~(1).dat"));
}

TEST_F(CliTest, WrongCommandLineGivesUsageAndStatus2) {
  for (const char* args : {"", "--delete", "--bogus x", "a b"}) {
    SCOPED_TRACE(args);
    const Outcome outcome = runCli(args, "2>&1 >/dev/null");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines,
              std::vector<std::string>{"usage: quillmark-cli [--delete | --delete-cancel] [--paths] PATH"});
  }
}

TEST_F(CliTest, NamesWithControlBytesAndBackslashesPrintEscapedOnOneLine) {
  std::ofstream(history_ / "b.~(1)\n\\\tx.dat") << "x";
  std::ofstream(history_ / "b.~(2)\n\\\tx.dat") << "x";
  const Outcome outcome = runCli(quoted(history_));
  EXPECT_EQ(outcome.status, 0);
  const std::vector<std::string> expected = {
      "== source ==", "a.~(1).dat", "a.~(2).dat", "b.~(1)\\n\\\\\\tx.dat", "b.~(2)\\n\\\\\\tx.dat",
      "文件总大小:0M", "== keep ==", "a.~(2).dat", "b.~(2)\\n\\\\\\tx.dat", "保留文件大小:0M",
      "== delete ==", "a.~(1).dat", "b.~(1)\\n\\\\\\tx.dat", "待删除大小:0M"};
  EXPECT_EQ(outcome.lines, expected);
}

TEST_F(CliTest, HelpDescribesTheOutputAndExitsZero) {
  const Outcome outcome = runCli("--help");
  EXPECT_EQ(outcome.status, 0);
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.front(),
            "usage: quillmark-cli [--delete | --delete-cancel] [--paths] PATH");
  std::string text;
  for (const std::string& line : outcome.lines) text += line + "\n";
  for (const char* part : {"== keep ==", "\\n", "\\xNN", "Exit status"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST_F(CliTest, VersionIsTheProjectVersion) {
  const Outcome outcome = runCli("--version");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.lines, std::vector<std::string>{std::string("quillmark-cli ") + QM_VERSION});
}

// Wherever the address space runs out (loading the kernel and Qt, or later),
// the tool ends with one line and status 1, not an abort.
TEST_F(CliTest, AMemoryLimitEndsWithInsufficientMemory) {
  if (qm::testing::kUnderSanitizer) {
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
  }
  const std::string command = "/usr/bin/prlimit --as=67108864 -- " + std::string(QM_CLI_PATH) +
                              " " + quoted(history_) + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string errors;
  char buffer[256];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) errors.append(buffer, read);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(errors, "quillmark-cli: Insufficient memory!\n");
}

}  // namespace
