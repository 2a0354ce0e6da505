// quillmark-cli.exe on fixture folders under Windows (Wine in CI): the lists
// it prints, the files it deletes, a folder name beyond the ANSI code page,
// and either separator in PATH.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/child_process_win32.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace {

namespace fs = std::filesystem;
using qm::platform::toWide;
using qm::platform::testing::Win32TempFolder;

struct Outcome {
  std::vector<std::string> lines;  // without their CR LF
  unsigned long status = ~0UL;
};

class CliWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // 备份 (backup): a name no Western ANSI code page holds.
    history_ = work_ / "\xE5\xA4\x87\xE4\xBB\xBD\\History";
    fs::create_directories(fs::path(toWide(history_)));
    for (const char* name : {"a.~(1).dat", "a.~(2).dat"}) {
      std::ofstream(fs::path(toWide(history_ + "\\" + name))) << "x";
    }
  }

  Outcome run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QM_CLI_PATH);
    // A file per run: the last run's file may still be held open a moment
    // after its program has been seen to end.
    const auto finished = qm::platform::testing::runToEnd(
        arguments, work_ / ("output-" + std::to_string(runs_++) + ".txt"));
    Outcome outcome;
    outcome.status = finished.status;
    std::istringstream lines(finished.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.ends_with('\r')) line.pop_back();
      outcome.lines.push_back(line);
    }
    return outcome;
  }

  bool exists(const std::string& name) const {
    return fs::exists(fs::path(toWide(history_ + "\\" + name)));
  }

  Win32TempFolder work_;
  std::string history_;
  int runs_ = 0;
};

// The read-outs and boxes print in the desktop's language: Chinese where the
// user's display language is, English elsewhere (Wine's in a C locale).
const bool kChineseDesktop = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
std::string shown(const char* chinese, const char* english) {
  return kChineseDesktop ? chinese : english;
}

const std::vector<std::string> kListsAfterScan = {"== source ==",
                                                  "a.~(1).dat",
                                                  "a.~(2).dat",
                                                  shown("文件总大小:0M", "Total size: 0M"),
                                                  "== keep ==",
                                                  "a.~(2).dat",
                                                  shown("保留文件大小:0M", "Size kept: 0M"),
                                                  "== delete ==",
                                                  "a.~(1).dat",
                                                  shown("待删除大小:0M", "Size to delete: 0M")};

TEST_F(CliWin32Test, PrintsTheListsAndDeletesExactlyTheDeleteList) {
  const Outcome listed = run({history_});
  EXPECT_EQ(listed.status, 0u);
  EXPECT_EQ(listed.lines, kListsAfterScan);

  const Outcome cancelled = run({"--delete-cancel", history_});
  EXPECT_EQ(cancelled.status, 0u);
  EXPECT_TRUE(exists("a.~(1).dat"));

  const Outcome deleted = run({"--delete", history_});
  EXPECT_EQ(deleted.status, 0u);
  // The program names the folder with "/", whichever separator PATH has.
  std::string slashed = history_;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::vector<std::string> expected = kListsAfterScan;
  expected.insert(expected.end(), {shown("[提示] 此操作不可逆，确认删除？",
                                         "[Notice] This cannot be undone. Delete the files?"),
                                   shown("[提示] 将删除 1 个文件（共 0M），位于：",
                                         "[Notice] 1 file (0M) will be deleted, in: ") +
                                       slashed,
                                   shown("[提示] 处理完毕！", "[Notice] Done!"),
                                   "== source ==", "== keep ==", "== delete =="});
  EXPECT_EQ(deleted.lines, expected);
  EXPECT_FALSE(exists("a.~(1).dat"));
  EXPECT_TRUE(exists("a.~(2).dat"));
}

// Windows will not delete a read-only file: it stays, named in the report
// with the system's reason, and the rest of the deletion goes on.
TEST_F(CliWin32Test, AReadOnlyFileIsNamedAsLeft) {
  for (const char* name : {"b.~(1).dat", "b.~(2).dat"}) {
    std::ofstream(fs::path(toWide(history_ + "\\" + name))) << "x";
  }
  ASSERT_TRUE(
      ::SetFileAttributesW(toWide(history_ + "\\a.~(1).dat").c_str(), FILE_ATTRIBUTE_READONLY));
  const Outcome deleted = run({"--delete", history_});
  EXPECT_EQ(deleted.status, 3u) << "files were left";
  const std::string reason = qm::platform::systemErrorText(ERROR_ACCESS_DENIED);
  EXPECT_NE(std::find(deleted.lines.begin(), deleted.lines.end(),
                      kChineseDesktop
                          ? "[提示] 处理完毕！未能删除 1 个文件：a.~(1).dat（" + reason + "）"
                          : "[Notice] Done! Could not delete 1 file: a.~(1).dat (" + reason + ")"),
            deleted.lines.end());
  EXPECT_TRUE(exists("a.~(1).dat"));
  EXPECT_FALSE(exists("b.~(1).dat"));
  ::SetFileAttributesW(toWide(history_ + "\\a.~(1).dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CliWin32Test, PathsPrintFoldersWithSlashesWhicheverSeparatorPathHas) {
  std::string slashed = history_;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  for (const std::string& path : {history_, slashed}) {
    SCOPED_TRACE(path);
    const Outcome outcome = run({"--paths", path});
    std::vector<std::string> expected = kListsAfterScan;
    for (int index : {1, 2, 5, 8}) expected[index] = slashed + "/" + expected[index];
    EXPECT_EQ(outcome.lines, expected);
  }
}

// The tool's own lists name files by the program's paths, which the held
// run's checks and the file system both take.
TEST_F(CliWin32Test, KeepRulesDeleteAndJsonDescribesTheFiles) {
  std::ofstream(fs::path(toWide(history_ + "\\a.~(3).dat"))) << "xyz";
  const Outcome outcome = run({"--json", "--keep", "2", "--delete", history_});
  EXPECT_EQ(outcome.status, 0u);
  std::string text;
  for (const std::string& line : outcome.lines) text += line + "\n";
  const auto document = nlohmann::json::parse(text);
  ASSERT_EQ(document["files"].size(), 3u);
  EXPECT_EQ(document["files"][2]["size"], 3);
  EXPECT_EQ(document["files"][2]["reason"], "newest");
  EXPECT_EQ(document["files"][1]["reason"], "keep-count");
  ASSERT_EQ(document["deletion"].size(), 1u);
  EXPECT_EQ(document["deletion"][0]["outcome"], "deleted");
  EXPECT_FALSE(exists("a.~(1).dat"));
  EXPECT_TRUE(exists("a.~(2).dat"));
}

TEST_F(CliWin32Test, WrongCommandLineGivesUsageAndStatus2) {
  const Outcome outcome = run({"--bogus", history_});
  EXPECT_EQ(outcome.status, 2u);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{
                               "usage: quillmark-cli [--delete | --delete-cancel] [--trash]",
                               "                     [--paths | --null | --json]",
                               "                     [--keep N] [--keep-within DURATION] PATH"}));
}

}  // namespace
