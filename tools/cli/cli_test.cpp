// quillmark-cli on fixture folders: the lists it prints and the files it
// deletes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/private_mount.h"
#include "platform/testing/sanitizers.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind. The raw text is kept beside the lines because --null output has no
// newlines to split at and JSON is parsed whole.
struct Outcome {
  std::vector<std::string> lines;
  std::string text;
  // Stays -1 when the pipe could not be opened or the shell did not exit normally, a value no exit
  // status can equal.
  int status = -1;
};

// Runs the tool with `args` (shell words), taking standard output. The suite
// runs it on a Chinese desktop (LANGUAGE=zh_CN); `environment` (shell
// assignments) may set another.
Outcome runCli(const std::string& args, const std::string& streams = "2>/dev/null",
               const std::string& environment = "") {
  // The assignments stand before the program, so the shell sets them for this one command. Nothing
  // is quoted here: callers pass paths through quoted(). The redirections come last and are
  // applied left to right, so "2>&1 >/dev/null" sends stderr into the pipe and drops stdout, while
  // ">/dev/full 2>&1" sends both to the device.
  const std::string command =
      environment + " " + std::string(QM_CLI_PATH) + " " + args + " " + streams;
  FILE* pipe = popen(command.c_str(), "r");
  Outcome outcome;
  if (pipe == nullptr) return outcome;
  std::string text;
  char buffer[4096];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, read);
  // Reached after fread has returned 0, so the output has been drained before the wait and the
  // tool cannot block on a full pipe.
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.text = text;
  std::istringstream lines(text);
  // A final newline does not produce an extra empty line, and a last line without one still
  // counts.
  for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
  return outcome;
}

// Gives each test its own temporary folder with a Work/History in it, so a test may delete files
// without affecting the next.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    history_ = root_ / "Work" / "History";
    fs::create_directories(history_);
    // Two versions of one file, one byte each: version 2 is kept, version 1 is the single file to
    // delete, and the sizes print as 0M.
    for (const char* name : {"a.~(1).dat", "a.~(2).dat"}) std::ofstream(history_ / name) << "x";
  }

  // Wraps a path in single quotes for the shell, which protects the parentheses in names and raw
  // bytes. The path itself must hold no single quote, as that would end the quoting early.
  std::string quoted(const fs::path& path) const {
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
  }

  // Must be declared before root_, which is initialized from its path; members are built in
  // declaration order.
  qm::platform::testing::TempFolder temp_;
  const fs::path root_{temp_.path()};
  fs::path history_;
};

// The output for the untouched fixture, with texts in the suite's default language. Tests reuse it
// as a block and by position: indexes 1 and 2 are the source files, 5 the kept one, 8 the one to
// delete.
const std::vector<std::string> kListsAfterScan = {"== source ==",    "a.~(1).dat",   "a.~(2).dat",
                                                  "文件总大小:0M",   "== keep ==",   "a.~(2).dat",
                                                  "保留文件大小:0M", "== delete ==", "a.~(1).dat",
                                                  "待删除大小:0M"};
// The lists as printed after a finished deletion or a refused path: headings alone, without even
// the size lines.
const std::vector<std::string> kEmptyLists = {"== source ==", "== keep ==", "== delete =="};

// The confirmation's lines for the deletion of `files` files in `folder`.
std::vector<std::string> confirmation(int files, const std::filesystem::path& folder) {
  // One message box with two lines of text, so the title is repeated on each. The size is fixed at
  // 0M, which holds for the tiny files used here.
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
  // The order is fixed: lists before the deletion, confirmation, closing message, then the lists
  // again, now empty.
  expected.insert(expected.end(), kEmptyLists.begin(), kEmptyLists.end());
  EXPECT_EQ(outcome.lines, expected);
  EXPECT_FALSE(fs::exists(history_ / "a.~(1).dat"));
  EXPECT_TRUE(fs::exists(history_ / "a.~(2).dat"));
}

TEST_F(CliTest, SpeaksTheDesktopsLanguage) {
  // Both variables are replaced, since the suite itself runs with LANGUAGE set to Chinese. The
  // count also switches to the singular "1 file" here.
  const Outcome outcome =
      runCli("--delete " + quoted(history_), "2>/dev/null", "LANGUAGE= LC_ALL=en_US.UTF-8");
  const std::vector<std::string> expected = {
      "== source ==",
      "a.~(1).dat",
      "a.~(2).dat",
      "Total size: 0M",
      "== keep ==",
      "a.~(2).dat",
      "Size kept: 0M",
      "== delete ==",
      "a.~(1).dat",
      "Size to delete: 0M",
      "[Notice] This cannot be undone. Delete the files?",
      "[Notice] 1 file (0M) will be deleted, in: " + history_.string(),
      "[Notice] Done!",
      "== source ==",
      "== keep ==",
      "== delete =="};
  EXPECT_EQ(outcome.lines, expected);
}

TEST_F(CliTest, DeleteCancelChangesNothing) {
  const Outcome outcome = runCli("--delete-cancel " + quoted(history_));
  EXPECT_EQ(outcome.status, 0) << "the cancellation asked for was done";
  std::vector<std::string> expected = kListsAfterScan;
  for (const std::string& line : confirmation(1, history_)) expected.push_back(line);
  // After Cancel the lists are printed a second time with their full contents, unlike after a
  // deletion, where they come back empty.
  expected.insert(expected.end(), kListsAfterScan.begin(), kListsAfterScan.end());
  EXPECT_EQ(outcome.lines, expected);
  EXPECT_TRUE(fs::exists(history_ / "a.~(1).dat"));
}

TEST_F(CliTest, PathsPrintsFileItemsWithTheirFolders) {
  const Outcome outcome = runCli("--paths " + quoted(history_));
  const std::string folder = history_.string() + "/";
  std::vector<std::string> expected = kListsAfterScan;
  // The file items get the folder in front; headings and size lines must stay as they are.
  for (int index : {1, 2, 5, 8}) expected[index] = folder + expected[index];
  EXPECT_EQ(outcome.lines, expected);
}

TEST_F(CliTest, NothingToDeleteLeavesTheButtonDisabled) {
  // With version 1 gone, version 2 is the newest of its group and the delete list is empty.
  fs::remove(history_ / "a.~(1).dat");
  const Outcome outcome = runCli("--delete " + quoted(history_));
  EXPECT_EQ(outcome.status, 0);
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.back(), "delete button disabled");
  EXPECT_TRUE(fs::exists(history_ / "a.~(2).dat"));
}

TEST_F(CliTest, ARefusedPathShowsTheWarningAndEndsWithStatus1) {
  // A plain file whose name ends in "History" passes the name rule, so the run gets as far as
  // opening it and fails with "Not a directory". "Work" fails the name rule itself, and
  // "None/History" passes it but does not exist.
  std::ofstream(root_ / "Work" / "FileHistory") << "x";
  struct Case {
    fs::path path;
    std::string warning;
  };
  const Case cases[] = {
      {root_ / "Work", "文件名不匹配，禁止拖入！"},
      {root_ / "None" / "History", "无法打开文件夹“" + (root_ / "None" / "History").string() +
                                       "”（No such file or directory），禁止拖入！"},
      {root_ / "Work" / "FileHistory", "无法打开文件夹“" +
                                           (root_ / "Work" / "FileHistory").string() +
                                           "”（Not a directory），禁止拖入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = runCli("--delete " + quoted(c.path));
    EXPECT_EQ(outcome.status, 1);
    std::vector<std::string> expected = {"[警告] " + c.warning};
    // A refusal still prints the three headings, after the warning, although --delete was given.
    expected.insert(expected.end(), kEmptyLists.begin(), kEmptyLists.end());
    EXPECT_EQ(outcome.lines, expected);
    // The same refusal without --delete, this time taking stderr alone: one line that names the
    // path and repeats the warning.
    const Outcome errors = runCli(quoted(c.path), "2>&1 >/dev/null");
    EXPECT_EQ(errors.lines, std::vector<std::string>{"quillmark-cli: " + c.path.string() +
                                                     " was not taken: " + c.warning});
  }
}

TEST_F(CliTest, OutputThatCannotBeWrittenEndsWithStatus1) {
  // /dev/full accepts the open and fails each write with "No space left on device". --help is
  // tried too because it prints by way of another action than the lists.
  for (const std::string& args : {quoted(history_), std::string("--help")}) {
    SCOPED_TRACE(args);
    // Here stderr goes to the full device as well, so the status must be 1 even when the reason
    // cannot be printed either.
    const Outcome outcome = runCli(args, ">/dev/full 2>&1");
    EXPECT_EQ(outcome.status, 1);
    // stderr is joined to the pipe before stdout is redirected, which lets the reason through.
    const Outcome errors = runCli(args, "2>&1 >/dev/full");
    EXPECT_EQ(errors.lines,
              std::vector<std::string>{
                  "quillmark-cli: the output could not be written: No space left on device"});
  }
}

TEST_F(CliTest, ADeletionThatLeavesFilesNamesThemAndEndsWithStatus3) {
  const fs::path mounted = root_ / "Mounted";
  fs::create_directories(mounted);
  // The body gathers what it saw into one string and leaves the comparison to the code after the
  // call.
  const auto result =
      qm::platform::testing::withPrivateFileSystem(mounted.string(), "size=64k", [&] {
        fs::create_directories(mounted / "History");
        for (const char* name : {"a.~(1).dat", "a.~(2).dat"})
          std::ofstream(mounted / "History" / name) << "x";
        // The files must be written before this remount. A read-only mount refuses the deletion
        // even to root, whom permission bits would not stop.
        if (::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
          // A single NUL byte matches no expected text, so a failed remount fails the test instead
          // of passing as a skip.
          return std::string(1, '\0');
        }
        std::string text;
        // The two ways to delete: with the window's lists and confirmation, then with the tool's
        // own lists under a keep rule. Both can run on the same folder because neither removes
        // anything.
        for (const char* args : {"--delete ", "--delete --keep 1 "}) {
          const Outcome outcome = runCli(args + quoted(mounted / "History"), "2>&1");
          text += std::to_string(outcome.status) + "\n";
          for (const std::string& line : outcome.lines) text += line + "\n";
        }
        return text;
      });
  if (!result) GTEST_SKIP() << "no private mount here (needs root and mount namespaces)";
  const std::string folder = (mounted / "History").string();
  // First run: status, lists, confirmation, a closing message naming the file left, the emptied
  // lists, and last the stderr line. The window's lists are emptied even though the file is still
  // there.
  std::string expected = "3\n";
  for (const std::string& line : kListsAfterScan) expected += line + "\n";
  for (const std::string& line : confirmation(1, mounted / "History")) expected += line + "\n";
  expected += "[提示] 处理完毕！未能删除 1 个文件：a.~(1).dat（Read-only file system）\n";
  for (const std::string& line : kEmptyLists) expected += line + "\n";
  expected += "quillmark-cli: not deleted: " + folder + "/a.~(1).dat: Read-only file system\n";
  // Second run: with a keep rule there is no confirmation, no closing message, no second set of
  // lists and no size line after keep or delete. The stderr line is the same as before.
  expected +=
      "3\n== source ==\na.~(1).dat\na.~(2).dat\n文件总大小:0M\n== keep ==\na.~(2).dat\n"
      "== delete ==\na.~(1).dat\n";
  expected += "quillmark-cli: not deleted: " + folder + "/a.~(1).dat: Read-only file system\n";
  EXPECT_EQ(*result, expected);
}

TEST_F(CliTest, AFolderOnAnotherFileSystemIsNotEnteredAndIsCountedInTheWarning) {
  // The mount point lies inside the scanned folder, so the scan meets a folder that belongs to
  // another file system.
  const fs::path mounted = history_ / "mounted";
  fs::create_directories(mounted);
  const auto result =
      qm::platform::testing::withPrivateFileSystem(mounted.string(), "size=64k", [&] {
        // If the mount were entered, these names would show up as extra items in the lists
        // compared below.
        for (const char* name : {"a.~(1).dat", "a.~(3).dat"}) std::ofstream(mounted / name) << "x";
        const Outcome outcome = runCli("--delete " + quoted(history_), "2>&1");
        std::string text = std::to_string(outcome.status) + "\n";
        for (const std::string& line : outcome.lines) text += line + "\n";
        // Looked up inside the body, while the file system is still mounted; the answer travels
        // out as one more line of text.
        return text + (fs::exists(mounted / "a.~(1).dat") ? "kept in the mount\n" : "");
      });
  if (!result) GTEST_SKIP() << "no private mount here (needs root and mount namespaces)";
  // The status is 0: a folder skipped for this reason is reported in a warning ahead of the lists
  // but does not make the run fail.
  std::string expected =
      "0\n[警告] 有 1 个文件夹未能列出，已略过，其中的文件不会被删除（位于其他文件系统：1 "
      "个文件夹）。\n";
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
  // Names the folder with the raw byte 0xFF. Converting that path to text with a replacement
  // character would yield the sibling's name, and the deletion would then hit the wrong folder.
  const Outcome outcome = runCli("--delete " + quoted(root_ / "a\xff" / "History"));
  EXPECT_EQ(outcome.status, 1);
  std::vector<std::string> expected = {"[警告] 文件夹路径含有无法识别的字符，禁止拖入！"};
  expected.insert(expected.end(), kEmptyLists.begin(), kEmptyLists.end());
  EXPECT_EQ(outcome.lines, expected);
  // Both folders must be untouched: the one asked for and the one a lossy conversion would have
  // reached.
  EXPECT_TRUE(fs::exists(root_ / "a\xff" / "History" / "a.~(1).dat"));
  EXPECT_TRUE(fs::exists(root_ / "a\xef\xbf\xbd" / "History" / "a.~(1).dat"));
}

TEST_F(CliTest, WrongCommandLineGivesUsageAndStatus2) {
  // No arguments, a missing PATH, an unknown option, and two paths.
  for (const char* args : {"", "--delete", "--bogus x", "a b"}) {
    SCOPED_TRACE(args);
    // Takes stderr alone, as the usage text goes there when the command line is wrong.
    const Outcome outcome = runCli(args, "2>&1 >/dev/null");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{
                                 "usage: quillmark-cli [--delete | --delete-cancel] [--trash]",
                                 "                     [--paths | --null | --json]",
                                 "                     [--keep N] [--keep-within DURATION] PATH"}));
  }
}

TEST_F(CliTest, NamesWithControlBytesAndBackslashesPrintEscapedOnOneLine) {
  std::ofstream(history_ / "b.~(1)\n\\\tx.dat") << "x";
  std::ofstream(history_ / "b.~(2)\n\\\tx.dat") << "x";
  const Outcome outcome = runCli(quoted(history_));
  EXPECT_EQ(outcome.status, 0);
  const std::vector<std::string> expected = {
      "== source ==",          "a.~(1).dat",      "a.~(2).dat",   "b.~(1)\\n\\\\\\tx.dat",
      "b.~(2)\\n\\\\\\tx.dat", "文件总大小:0M",   "== keep ==",   "a.~(2).dat",
      "b.~(2)\\n\\\\\\tx.dat", "保留文件大小:0M", "== delete ==", "a.~(1).dat",
      "b.~(1)\\n\\\\\\tx.dat", "待删除大小:0M"};
  EXPECT_EQ(outcome.lines, expected);
}

// A folder of versions with their ages, deleted under keep rules: what stays.
TEST_F(CliTest, KeepRulesDeleteOnlyWhatNoRuleKeeps) {
  // A file and its age in hours when the case starts; a negative age puts the modification time in
  // the future.
  struct Version {
    const char* name;
    int ageHours;
  };
  // Group p has four versions, aged 960, 480, 120 and 1 hours. Group q has two, the newer dated a
  // day ahead. plain.dat carries no version and stays under every rule, old as it is.
  const std::vector<Version> versions = {
      {"p.~(1).dat", 24 * 40}, {"p.~(2).dat", 24 * 20}, {"p.~(3).dat", 24 * 5}, {"p.~(4).dat", 1},
      {"q.~(1).dat", 24 * 40}, {"q.~(2).dat", -24},     {"plain.dat", 24 * 90}};
  struct Case {
    const char* args;
    std::vector<const char*> left;
  };
  // 30d is 720 hours, so p1 (960) goes and p2 (480) stays; q1 goes too. 90m covers p4 at one hour
  // but not p3 at 120. In the last case --keep 3 already holds p2 to p4 and both of q, and the
  // week adds nothing, so just p1 is deleted.
  const Case cases[] = {
      {"--keep 1", {"p.~(4).dat", "q.~(2).dat", "plain.dat"}},
      {"--keep 2", {"p.~(3).dat", "p.~(4).dat", "q.~(1).dat", "q.~(2).dat", "plain.dat"}},
      {"--keep-within 30d", {"p.~(2).dat", "p.~(3).dat", "p.~(4).dat", "q.~(2).dat", "plain.dat"}},
      {"--keep-within 90m", {"p.~(4).dat", "q.~(2).dat", "plain.dat"}},
      {"--keep 3 --keep-within 1w",
       {"p.~(2).dat", "p.~(3).dat", "p.~(4).dat", "q.~(1).dat", "q.~(2).dat", "plain.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path folder = root_ / "Keep" / "History";
    // The previous case deleted files here, so each case starts from a fresh folder.
    fs::remove_all(root_ / "Keep");
    fs::create_directories(folder);
    // Read once per case so that all ages count from one moment. The ages lie well away from the
    // limits (1 hour against 90 minutes), which leaves room for the time the tool takes to start.
    const auto now = fs::file_time_type::clock::now();
    for (const Version& version : versions) {
      std::ofstream(folder / version.name) << "x";
      fs::last_write_time(folder / version.name, now - std::chrono::hours(version.ageHours));
    }
    // A run without --delete comes first, to record the lists while the files are all there.
    const Outcome listed = runCli(std::string(c.args) + " " + quoted(folder));
    EXPECT_EQ(listed.status, 0);
    const Outcome outcome = runCli("--delete " + std::string(c.args) + " " + quoted(folder));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.lines, listed.lines) << "the lists before the deletion, nothing after it";
    std::vector<std::string> left;
    for (const Version& version : versions) {
      // Collected in the order of the versions table, the same order the cases use for their
      // expected names.
      if (fs::exists(folder / version.name)) left.push_back(version.name);
    }
    EXPECT_EQ(left, std::vector<std::string>(c.left.begin(), c.left.end()));
    // The keep list names exactly what is left.
    const auto keep = std::find(listed.lines.begin(), listed.lines.end(), "== keep ==");
    // Under keep rules no size line closes the keep list, so the lines between the two headings
    // are exactly its file names.
    const auto del = std::find(listed.lines.begin(), listed.lines.end(), "== delete ==");
    std::vector<std::string> kept(keep + 1, del);
    // The comparison is about membership, so both sides are sorted first.
    std::sort(kept.begin(), kept.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(kept, left);
  }
}

TEST_F(CliTest, KeepOneListsWhatTheWindowLists) {
  // Version 10 is the highest number but comes first when compared as text, so the two modes would
  // differ here if they ranked versions differently. c.dat has no version.
  for (const char* name : {"b.~(7).dat", "b.~(10).dat", "b.~(9).dat", "c.dat"}) {
    std::ofstream(history_ / name) << "x";
  }
  const Outcome window = runCli(quoted(history_));
  const Outcome keepOne = runCli("--keep 1 " + quoted(history_));
  std::vector<std::string> withoutSizes;
  for (const std::string& line : window.lines) {
    // Drops the two size lines that the tool's own lists do not have. The total under the source
    // list is printed in both modes and stays in the comparison.
    if (line != "保留文件大小:0M" && line != "待删除大小:0M") withoutSizes.push_back(line);
  }
  EXPECT_EQ(keepOne.lines, withoutSizes);
}

TEST_F(CliTest, NullPrintsTheDeleteListsFullPathsEndedByNul) {
  std::ofstream(history_ / "a.~(3).dat") << "x";
  const std::string folder = history_.string() + "/";
  const Outcome window = runCli("--null " + quoted(history_));
  EXPECT_EQ(window.status, 0);
  // The NUL is added as a char, because a "\0" literal would append nothing. Version 3 is the
  // newest, so 1 and 2 are listed, each with its own terminator.
  EXPECT_EQ(window.text, folder + "a.~(1).dat" + '\0' + folder + "a.~(2).dat" + '\0');
  const Outcome keepTwo = runCli("--null --keep 2 " + quoted(history_));
  // Two of the three versions are kept, which leaves version 1 alone.
  EXPECT_EQ(keepTwo.text, folder + "a.~(1).dat" + '\0');
  const Outcome deleted = runCli("--null --delete " + quoted(history_));
  EXPECT_EQ(deleted.status, 0);
  // stdout must be byte for byte the list from before, even with the confirmation and closing
  // message shown during the run.
  EXPECT_EQ(deleted.text, window.text) << "the boxes go to stderr";
  EXPECT_FALSE(fs::exists(history_ / "a.~(2).dat"));
  EXPECT_TRUE(fs::exists(history_ / "a.~(3).dat"));
  const Outcome refused = runCli("--null " + quoted(root_ / "Work"));
  EXPECT_EQ(refused.status, 1);
  // A refused path leaves stdout empty, so a reader such as xargs -0 receives no names.
  EXPECT_EQ(refused.text, "");
}

// The JSON document read back: the same files as the lists, with their facts.
TEST_F(CliTest, JsonDescribesEveryFileAsTheListsDo) {
  // Different sizes (3 and 5 bytes) make a wrong total visible; the remaining files have one byte
  // each.
  std::ofstream(history_ / "a.~(3).dat") << "xyz";
  std::ofstream(history_ / "plain.dat") << "12345";
  fs::create_directories(history_ / "sub");
  std::ofstream(history_ / "sub" / "a.~(1).dat") << "x";
  std::ofstream(history_ / "bad\xff.~(1).dat") << "x";  // no text names it: left out
  const auto modified = fs::file_time_type::clock::now() - std::chrono::hours(3);
  fs::last_write_time(history_ / "plain.dat", modified);
  // The file clock has its own epoch, so the time is converted to the system clock before it is
  // cut to whole seconds, the form "modified" has in the document.
  const int64_t modifiedSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(
          fs::file_time_type::clock::to_sys(modified).time_since_epoch())
          .count();

  // --paths makes the lines carry full paths, the same text as "path" in the document.
  const Outcome lists = runCli("--paths " + quoted(history_));
  const Outcome outcome = runCli("--json " + quoted(history_));
  ASSERT_EQ(outcome.status, 0);
  const auto document = nlohmann::json::parse(outcome.text);
  EXPECT_EQ(document["folder"], history_.string());
  EXPECT_EQ(document["taken"], true);
  // The keep count is 1 although no --keep was given, while the time limit and the deletion are
  // null when not asked for.
  EXPECT_EQ(document["keep"], 1);
  EXPECT_TRUE(document["keep_within_seconds"].is_null());
  EXPECT_TRUE(document["deletion"].is_null());
  EXPECT_EQ(document["left_out"]["nameless_files"], 1);
  EXPECT_EQ(document["left_out"]["other_file_system_folders"], 0);

  // Each list, as the lines give it and as the document does.
  std::map<std::string, std::vector<std::string>> fromLines;
  std::string list;
  for (const std::string& line : lists.lines) {
    if (line.starts_with("== ")) {
      // Cuts three characters from each end: "== keep ==" has 10, so substr(3, 4) gives "keep".
      list = line.substr(3, line.size() - 6);
    } else if (line.starts_with("/")) {
      fromLines[list].push_back(line);
    }
  }
  std::map<std::string, std::vector<std::string>> fromJson;
  std::map<std::string, nlohmann::json> byName;
  int64_t deleteBytes = 0;
  for (const auto& file : document["files"]) {
    fromJson["source"].push_back(file["path"]);
    // The action, "keep" or "delete", equals the heading of the list the file belongs to, so both
    // maps end up with the same keys. Comparing the vectors also checks the order of the files.
    fromJson[file["action"]].push_back(file["path"]);
    EXPECT_EQ(file["folder"].get<std::string>() + file["name"].get<std::string>(), file["path"]);
    EXPECT_EQ(file["size"], fs::file_size(file["path"].get<std::string>()));
    if (file["action"] == "delete") deleteBytes += file["size"].get<int64_t>();
    // Keyed by the path below history_, because "a.~(1).dat" exists both there and in "sub".
    byName[fs::path(file["path"].get<std::string>()).lexically_relative(history_).string()] = file;
  }
  EXPECT_EQ(fromJson, fromLines);
  EXPECT_EQ(document["totals"]["delete_bytes"], deleteBytes);
  // a1, a2, a3, plain.dat and sub/a1. The file whose name is not UTF-8 is left out of the sum.
  EXPECT_EQ(document["totals"]["source_bytes"], 1 + 1 + 3 + 5 + 1);
  // a3, plain.dat and sub/a1 are kept; a1 and a2 make up the 2 bytes to delete.
  EXPECT_EQ(document["totals"]["keep_bytes"], 3 + 5 + 1);

  EXPECT_EQ(byName["a.~(1).dat"]["reason"], "older");
  EXPECT_EQ(byName["a.~(2).dat"]["version"], "2");
  EXPECT_EQ(byName["a.~(2).dat"]["group"], byName["a.~(3).dat"]["group"]);
  EXPECT_EQ(byName["a.~(3).dat"]["reason"], "newest");
  // Versions are grouped per folder, so the version 1 in "sub" is the newest of its own group and
  // is kept.
  EXPECT_NE(byName["sub/a.~(1).dat"]["group"], byName["a.~(3).dat"]["group"]);
  EXPECT_EQ(byName["plain.dat"]["reason"], "no-version");
  EXPECT_TRUE(byName["plain.dat"]["version"].is_null());
  EXPECT_EQ(byName["plain.dat"]["modified"], modifiedSeconds);

  // The versions were written moments ago and fall within the hour. plain.dat was set back three
  // hours and is kept for having no version.
  const Outcome deleted = runCli("--json --keep-within 1h --delete " + quoted(history_));
  EXPECT_EQ(deleted.status, 0);
  const auto afterDeletion = nlohmann::json::parse(deleted.text);
  EXPECT_EQ(afterDeletion["keep_within_seconds"], 3600);
  EXPECT_TRUE(afterDeletion["deletion"].is_array());
  // An empty array, not null: a deletion was asked for and had nothing to do.
  EXPECT_EQ(afterDeletion["deletion"].size(), 0u) << "every version is recent";
  for (const auto& file : afterDeletion["files"]) EXPECT_EQ(file["action"], "keep");

  // Group a has three versions and loses the oldest; "sub" has a single version and loses none.
  const Outcome keptTwo = runCli("--json --keep 2 --delete " + quoted(history_));
  EXPECT_EQ(keptTwo.status, 0);
  const auto outcomes = nlohmann::json::parse(keptTwo.text)["deletion"];
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0]["path"], (history_ / "a.~(1).dat").string());
  EXPECT_EQ(outcomes[0]["outcome"], "deleted");
  EXPECT_TRUE(outcomes[0]["cause"].is_null());
  EXPECT_FALSE(fs::exists(history_ / "a.~(1).dat"));
  EXPECT_TRUE(fs::exists(history_ / "a.~(2).dat"));
}

TEST_F(CliTest, JsonOfARefusedPathSaysWhy) {
  const Outcome outcome = runCli("--json " + quoted(root_ / "Work"));
  EXPECT_EQ(outcome.status, 1);
  const auto document = nlohmann::json::parse(outcome.text);
  // The document is still complete JSON with status 1, and the reason is the same text the
  // window's warning shows, without its title.
  EXPECT_EQ(document["taken"], false);
  EXPECT_EQ(document["refusal"], "文件名不匹配，禁止拖入！");
  EXPECT_EQ(document["files"].size(), 0u);
}

// The trash is one of the test's own, through $XDG_DATA_HOME.
TEST_F(CliTest, TrashMovesTheDeletedFilesIntoTheTrashWithTheirRecords) {
  // Group a now has three versions and b two, so --keep 2 selects a1 alone.
  for (const char* name : {"a.~(3).dat", "b.~(1).dat", "b.~(2).dat"})
    std::ofstream(history_ / name) << "x";
  const fs::path data = root_ / "data";
  const std::string environment = "XDG_DATA_HOME=" + quoted(data);
  const Outcome outcome =
      runCli("--delete --trash --keep 2 " + quoted(history_), "2>&1", environment);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.lines,
            (std::vector<std::string>{"== source ==", "a.~(1).dat", "a.~(2).dat", "a.~(3).dat",
                                      "b.~(1).dat", "b.~(2).dat", "文件总大小:0M",
                                      "== keep ==", "a.~(2).dat", "a.~(3).dat", "b.~(1).dat",
                                      "b.~(2).dat", "== delete ==", "a.~(1).dat"}));
  EXPECT_FALSE(fs::exists(history_ / "a.~(1).dat"));
  EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "a.~(1).dat"));
  std::ifstream record(data / "Trash" / "info" / "a.~(1).dat.trashinfo");
  const std::string text((std::istreambuf_iterator<char>(record)),
                         std::istreambuf_iterator<char>());
  // The record must start with its header and the original absolute path; the characters ~ ( ) of
  // the name are expected unescaped.
  EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=" + (history_ / "a.~(1).dat").string() + "\n"))
      << text;
  EXPECT_NE(text.find("\nDeletionDate="), std::string::npos) << text;
  std::vector<std::string> trashed;
  for (const auto& entry : fs::directory_iterator(data / "Trash" / "files")) {
    trashed.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(trashed, std::vector<std::string>{"a.~(1).dat"});

  // The JSON says where each went; a file the trash cannot take stays.
  fs::remove_all(data / "Trash" / "files");
  // A plain file where the trash expects its folder makes every move fail, without needing special
  // rights.
  std::ofstream(data / "Trash" / "files") << "not a folder";
  const Outcome refused =
      runCli("--delete --trash --json " + quoted(history_), "2>/dev/null", environment);
  EXPECT_EQ(refused.status, 3);
  const auto outcomes = nlohmann::json::parse(refused.text)["deletion"];
  // a1 is already in the trash. Without --keep the rule is to keep one, so a2 and b1 are due.
  ASSERT_EQ(outcomes.size(), 2u);
  for (const auto& deleted : outcomes) {
    EXPECT_EQ(deleted["outcome"], "failed");
    EXPECT_TRUE(deleted["cause"].is_string());
  }
  // A file that could not be moved must still be in its place, not deleted outright.
  EXPECT_TRUE(fs::exists(history_ / "a.~(2).dat"));
  EXPECT_TRUE(fs::exists(history_ / "b.~(1).dat"));
  // Leaves no "files" entry at all, so the tool has to create the folder again. The next run
  // retries the same two files.
  fs::remove(data / "Trash" / "files");
  const Outcome moved =
      runCli("--delete --trash --json " + quoted(history_), "2>/dev/null", environment);
  EXPECT_EQ(moved.status, 0);
  const auto movedOutcomes = nlohmann::json::parse(moved.text)["deletion"];
  ASSERT_EQ(movedOutcomes.size(), 2u);
  for (const auto& deleted : movedOutcomes) {
    EXPECT_EQ(deleted["outcome"], "trashed");
  }
  EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "b.~(1).dat"));
  EXPECT_FALSE(fs::exists(history_ / "b.~(1).dat"));
}

// Standard error on a pseudo-terminal (script(1) gives the tool one), and
// standard output into a file.
TEST_F(CliTest, ProgressShowsOnStderrWhenItIsATerminalOnly) {
  const fs::path output = root_ / "output";
  for (const char* args : {"--delete", "--delete --keep 1"}) {
    SCOPED_TRACE(args);
    // Restores the file that the previous round deleted; without it the second round would have
    // nothing to count.
    std::ofstream(history_ / "a.~(1).dat") << "x";
    const std::string command =
        std::string(QM_CLI_PATH) + " " + args + " " + quoted(history_) + " >" + quoted(output);
    // -q keeps script's own messages out, -e passes on the tool's exit status, which the pclose
    // check relies on, and /dev/null takes the transcript. The paths are in single quotes inside
    // the double-quoted command.
    FILE* pipe = popen(("/usr/bin/script -qec \"" + command + "\" /dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string shown;
    char buffer[4096];
    while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe))
      shown.append(buffer, read);
    EXPECT_EQ(pclose(pipe), 0);
    // Each line ends with its last state; the terminal turns "\n" into "\r\n".
    EXPECT_NE(shown.find("\rquillmark-cli: 2 files found\r\n"), std::string::npos) << shown;
    // Each update begins with "\r" and overwrites the line, so the final count directly before the
    // newline shows that the progress was finished.
    EXPECT_NE(shown.find("\rquillmark-cli: files deleted: 1 of 1\r\n"), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(history_ / "a.~(1).dat"));
  }
  std::ofstream(history_ / "a.~(1).dat") << "x";
  // The same kind of deletion with stderr on a pipe.
  const Outcome piped = runCli("--delete " + quoted(history_), "2>&1 >/dev/null");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.text, "") << "nothing on stderr that is no terminal";
}

TEST_F(CliTest, HelpDescribesTheOutputAndExitsZero) {
  const Outcome outcome = runCli("--help");
  EXPECT_EQ(outcome.status, 0);
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.front(), "usage: quillmark-cli [--delete | --delete-cancel] [--trash]");
  std::string text;
  // Joined into one text so that each sample below can be searched for wherever it stands in the
  // help.
  for (const std::string& line : outcome.lines) text += line + "\n";
  for (const char* part :
       {"== keep ==", "\\n", "\\xNN", "Exit status", "--keep 3", "--keep-within 30d", "xargs -0",
        "--json", "--trash", "--delete-cancel ~", "30 3 * * *", "systemd"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST_F(CliTest, VersionIsTheProjectVersion) {
  const Outcome outcome = runCli("--version");
  EXPECT_EQ(outcome.status, 0);
  // The version comes from the QM_VERSION macro of the build, so no number needs updating here.
  EXPECT_EQ(outcome.lines, std::vector<std::string>{std::string("quillmark-cli ") + QM_VERSION});
}

// Wherever the address space runs out (loading the kernel and Qt, or later),
// the tool ends with one line and status 1, not an abort.
TEST_F(CliTest, AMemoryLimitEndsWithInsufficientMemory) {
  if (qm::testing::kUnderSanitizer) {
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
  }
  // The limit is 64 MiB (67108864 bytes) of address space, set by prlimit on the tool alone so
  // that the test and the shell are not affected.
  const std::string command = "/usr/bin/prlimit --as=67108864 -- " + std::string(QM_CLI_PATH) +
                              " " + quoted(history_) + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string errors;
  char buffer[256];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe))
    errors.append(buffer, read);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // An exact match: text from a loader or an uncaught exception in addition to this line would
  // fail the test.
  EXPECT_EQ(errors, "quillmark-cli: Insufficient memory!\n");
}

}  // namespace
