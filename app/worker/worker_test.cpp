// The drop, the worker, the folder scan and the classification, run through
// the real kernel headless on real folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <string>
#include <vector>

#include "app/code_layout.h"
#include "app/bound_cells.h"
#include "app/testing/test_program.h"
#include "app/units.h"
#include "app/worker/classification.h"
#include "app/worker/folder_scan.h"
#include "app/worker/globals.h"

namespace qm::app {
namespace {

namespace fs = std::filesystem;
using testing::ListItem;
using testing::TempFolder;
using testing::TestProgram;
using Texts = std::vector<std::string>;

// The tests compare alert texts whole, so a change of wording in the program has to be made here
// as well.
constexpr char kNameMismatch[] = "[警告] 文件名不匹配，禁止拖入！";
constexpr char kPathUnusable[] = "[警告] 文件夹路径含有无法识别的字符，禁止拖入！";

// The tests share the one program that TestProgram::get() returns, so lists, events and worker
// state left by one test are still there when the next begins. SetUp brings them back to a known
// state; a test that needs a fresh start midway calls clearLists itself.
class WorkerTest : public ::testing::Test {
 protected:
  // The order matters. Clear is refused while a run is active, so the threads must finish first;
  // the events are taken last so that nothing reported by the run or by the clearing reaches the
  // test.
  void SetUp() override {
    program().waitThreads();
    clearLists();
    program().takeEvents();
  }

  static TestProgram& program() { return TestProgram::get(); }

  // Clears through the menu as a user would: the right click comes before the choice. The result
  // of chooseClear is dropped here, so a refused clear goes unnoticed; call this when no run is
  // active.
  static void clearLists() {
    program().rightClickSource();
    program().chooseClear();
  }

  static Texts source() { return program().texts(QM_UNIT_LIST_SOURCE); }
  static Texts keep() { return program().texts(QM_UNIT_LIST_KEEP); }
  static Texts deletions() { return program().texts(QM_UNIT_LIST_DELETE); }
  static bool deleteEnabled() { return program().enabled(QM_UNIT_BUTTON_DELETE); }
};

// ---- Name test -----------------------------------------------------------

TEST_F(WorkerTest, NameTestAcceptsOnlyPathsEndingInHistory) {
  // Three of the folder names differ in letter case alone, so the test needs a file system that
  // tells case apart to get four separate folders.
  TempFolder work("Work");
  for (const char* name : {"History", "history", "HISTORY", "OldHistory"}) {
    work.file(std::string(name) + "/a.txt");
  }
  struct Case {
    std::string path;
    bool accepted;
  };
  // The end of the path decides, not the whole last name: OldHistory ends in the right seven
  // letters and passes, while a trailing slash makes the otherwise accepted folder fail.
  const Case cases[] = {
      {(work.path() / "History").string(), true},
      {(work.path() / "history").string(), false},
      {(work.path() / "HISTORY").string(), false},
      {(work.path() / "History").string() + "/", false},
      {(work.path() / "OldHistory").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An accepted case fills the source list and a refused one leaves it alone, so without this
    // the later check for an empty list would see the files of the case before.
    clearLists();
    program().takeEvents();
    program().dropAndWait(c.path);
    if (c.accepted) {
      // The small file counts as 1 KB and the read-out shows whole megabytes, hence 0M. The total
      // is a line of the list itself, so one file gives two texts.
      EXPECT_EQ(source(), (Texts{"a.txt", "文件总大小:0M"}));
      EXPECT_TRUE(program().takeEvents().empty());
    } else {
      EXPECT_EQ(program().takeEvents(), (Texts{"alert", kNameMismatch}));
      EXPECT_TRUE(source().empty()) << "nothing is scanned";
      EXPECT_FALSE(deleteEnabled());
    }
  }
}

TEST_F(WorkerTest, AFolderThatCannotBeOpenedIsRefusedAndTheListsStay) {
  TempFolder work("O");
  work.file("History/plan.~(1).dat");
  work.file("History/plan.~(2).dat");
  // A plain file whose name ends in History: it passes the name test, so the refusal can come from
  // opening it as a folder and from nothing earlier.
  work.file("FileHistory", 10);
  program().dropAndWait((work.path() / "History").string());
  const Texts before = source();
  // Two files and the total line.
  ASSERT_EQ(before.size(), 3u);
  program().takeEvents();
  struct Case {
    std::string path;
    const char* why;
  };
  // Both paths end in History, so they get past the name test and fail at the open with different
  // system errors, whose texts the alert has to quote.
  const Case cases[] = {
      {(work.path() / "FileHistory").string(), "Not a directory"},
      {(work.path() / "None/History").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    program().dropAndWait(c.path);
    EXPECT_EQ(program().takeEvents(), (Texts{"alert", "[警告] 无法打开文件夹“" + c.path + "”（" +
                                                          c.why + "），禁止拖入！"}));
    EXPECT_EQ(source(), before) << "nothing listed";
    EXPECT_TRUE(deleteEnabled()) << "the delete list still holds a file of the run before";
  }
  // The lists still name the files of the folder held before.
  ASSERT_TRUE(program().pressDelete());
  program().takeEvents();
  // Version 1 was marked for deletion by the first run because version 2 is higher. Its removal
  // shows that the two refused drops did not redirect the delete list to another folder.
  EXPECT_FALSE(fs::exists(work.path() / "History/plan.~(1).dat"));
  EXPECT_TRUE(fs::exists(work.path() / "FileHistory"));
}

TEST_F(WorkerTest, RefusedDropLeavesTheListsAndKeepsThePath) {
  TempFolder work("Work");
  work.file("History/plan.~(1).dat");
  work.file("History/plan.~(2).dat");
  work.folder("Other");
  program().dropAndWait((work.path() / "History").string());
  const Texts before = source();
  ASSERT_EQ(before.size(), 3u);
  program().dropAndWait((work.path() / "Other").string());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", kNameMismatch}));
  EXPECT_EQ(source(), before);
  // One file, plan.~(1).dat, and the size line.
  EXPECT_EQ(deletions().size(), 2u);
  EXPECT_TRUE(deleteEnabled()) << "the delete list still holds a file";
  // The path is stored even though the drop is refused, so after this droppedPath() and the lists
  // speak of different folders. Code that acts on listed files must take the folder from the list
  // items, not from here.
  EXPECT_EQ(droppedPath(), (work.path() / "Other").string());
}

TEST_F(WorkerTest, APathWithoutAFormInTheCodePageIsRefusedAndNothingIsScanned) {
  TempFolder work("U");
  work.file("Good/History/x.~(1).dat");
  work.file("Good/History/x.~(2).dat");
  // "a" and a byte that is not UTF-8; beside it the folder that the byte's
  // replacement character would name.
  for (const char* folder : {"a\xff", "a\xef\xbf\xbd"}) {
    work.file(std::string(folder) + "/History/plan.~(1).dat");
    work.file(std::string(folder) + "/History/plan.~(2).dat");
  }
  program().dropAndWait((work.path() / "Good/History").string());
  const Texts before = source();
  program().takeEvents();

  program().dropAndWait((work.path() / "a\xff/History").string());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", kPathUnusable}));
  EXPECT_EQ(source(), before) << "nothing is scanned";
  EXPECT_EQ(deletions(), (Texts{"x.~(1).dat", "待删除大小:0M"}));
  EXPECT_TRUE(deleteEnabled()) << "the delete list still holds a file";
  // Differs from a name mismatch, where the refused path can still be read afterwards. Users of
  // droppedPathData() have to expect null after such a drop.
  EXPECT_EQ(droppedPathData(), nullptr) << "no text names the dropped folder";
}

// ---- Scan ------------------------------------------------------------------

TEST_F(WorkerTest, ScanListsFilesBeforeSubFoldersWithTheirFolders) {
  TempFolder work("A");
  work.file("History/f1", 1024);
  // One byte over 1 KB, to show that sizes are rounded up for each file: 1025 bytes count as 2 KB.
  work.file("History/f2", 1025);
  work.file("History/S/g", 2048);
  // Lies in a folder whose name begins with a dot. The four items counted below are f1, f2, g and
  // the total, so this file must not be listed.
  work.file("History/.cache/hidden");
  program().dropAndWait((work.path() / "History").string());
  const auto items = program().items(QM_UNIT_LIST_SOURCE);
  ASSERT_EQ(items.size(), 4u);
  const std::string top = work.prefix("History");
  EXPECT_EQ(items[0], (ListItem{"f1", top}));
  EXPECT_EQ(items[1], (ListItem{"f2", top}));
  EXPECT_EQ(items[2], (ListItem{"g", work.prefix("History/S")}));
  // 5 KB is less than a whole megabyte, and the read-out cuts off the fraction.
  EXPECT_EQ(items[3].text, "文件总大小:0M") << "1 + 2 + 2 KB";
  // The folder text stays at the folder of the last file listed. Files come before subfolders, so
  // that is S and not History.
  EXPECT_EQ(program().textProperty(QM_UNIT_WINDOW, QM_PROP_WINDOW_FOLDER_TEXT),
            work.prefix("History/S"));
  EXPECT_EQ(program().textProperty(QM_UNIT_WINDOW, QM_PROP_WINDOW_CAPTION), "Quillmark")
      << "the plain caption returns after the run";
}

TEST_F(WorkerTest, ScanEntersNoLinkedFolderAndListsSameNamesApart) {
  TempFolder work("B");
  TempFolder outside("Outside");
  outside.file("secret.~(1).dat");
  work.file("History/A/x.txt");
  work.file("History/B/x.txt");
  // The target holds a file with a version, which would appear in the source list, and could later
  // be deleted, if the scan followed the link out of the dropped folder.
  fs::create_directory_symlink(outside.path(), work.path() / "History" / "link");
  program().dropAndWait((work.path() / "History").string());
  // The link itself is listed as a file of History; its folder is not entered.
  const auto items = program().items(QM_UNIT_LIST_SOURCE);
  ASSERT_EQ(items.size(), 4u);
  // The link comes first because the files of a folder are listed before its subfolders are
  // entered.
  EXPECT_EQ(items[0], (ListItem{"link", work.prefix("History")}));
  EXPECT_EQ(items[1].text, "x.txt");
  EXPECT_EQ(items[2].text, "x.txt");
  EXPECT_NE(items[1].folder, items[2].folder);
  // The link and the two x.txt files each stand alone in their folder, so all three are kept; the
  // fourth line is the size read-out.
  EXPECT_EQ(keep().size(), 4u) << "three folders, three groups of one";
}

TEST_F(WorkerTest, ScanOfAFolderWithATrailingSlashAddsNoSecondOne) {
  TempFolder work("C");
  work.file("History/a.txt");
  // prefix() gives the folder text as list items carry it, here already ending in a slash. The
  // item must come back with exactly this text.
  const std::string folder = work.prefix("History");
  // The scan is called directly here, without a worker run around it, so the test sets the total
  // to a known start. The single small file then brings it to 1 KB.
  setSizeTotal(0);
  folderScan(folder.c_str(), constText(Cell::ConstAllFiles), Cell::SubroutinePerFileEntry);
  EXPECT_EQ(program().items(QM_UNIT_LIST_SOURCE), (std::vector<ListItem>{{"a.txt", folder}}));
  EXPECT_EQ(sizeTotal(), 1);
}

TEST_F(WorkerTest, EmptyFolderGivesThreeZeroReadOuts) {
  TempFolder work("D");
  work.folder("History");
  program().dropAndWait((work.path() / "History").string());
  EXPECT_EQ(source(), (Texts{"文件总大小:0M"}));
  EXPECT_EQ(keep(), (Texts{"保留文件大小:0M"}));
  EXPECT_EQ(deletions(), (Texts{"待删除大小:0M"}));
  // The delete list is not empty, as it holds its size line. The button depends on files in the
  // list, not on lines.
  EXPECT_FALSE(deleteEnabled());
  // The current line is the last one, the size read-out; with no files that is index 0.
  EXPECT_EQ(program().integerProperty(QM_UNIT_LIST_SOURCE, QM_PROP_LIST_CURRENT), 0);
}

TEST_F(WorkerTest, NamesThatCannotBeShownAreLeftOutWithOneWarning) {
  TempFolder work("E");
  work.file("History/a.~(1).dat");
  work.file("History/a.~(2).dat");
  // The bytes 0xFF and 0xFE cannot occur in UTF-8. The two bad names lie in different folders, yet
  // one alert must cover both.
  work.file("History/\xff\xfe.~(1).dat");
  work.file("History/sub/\xff.~(2).dat");
  program().dropAndWait((work.path() / "History").string());
  EXPECT_EQ(
      program().takeEvents(),
      (Texts{
          "alert",
          "[警告] 有 2 个文件未能列出，已略过，其中的文件不会被删除（名称无法识别：2 个文件）。"}));
  EXPECT_EQ(source().size(), 3u);
  // The version 2 in the subfolder has no readable name, so it takes no part in the grouping;
  // a.~(1).dat is deleted because of a.~(2).dat beside it.
  EXPECT_EQ(deletions(), (Texts{"a.~(1).dat", "待删除大小:0M"}));
}

TEST_F(WorkerTest, TheWarningCountsTheFilesAndFoldersLeftOutAndWhy) {
  TempFolder work("L");
  work.file("History/a.~(1).dat");
  work.file("History/a.~(2).dat");
  // A folder whose name has no form in the code page, with what it holds.
  work.file("History/bad\xfe/one.~(1).dat");
  work.file("History/bad\xfe/two.~(1).dat");
  // With this file the folder that cannot be named holds 3 files and 1 subfolder. The warning
  // counts the folder itself too, which gives 3 files and 2 folders.
  work.file("History/bad\xfe/deeper/three.~(1).dat");
  // A path too long for the system: walked by handles, it is scanned like any other.
  // Made one step at a time: the whole path is too long for one call.
  const fs::path startedIn = fs::current_path();
  fs::current_path(work.path() / "History");
  // Each step adds 250 letters and a slash. With a PATH_MAX of 4096 the loop runs 33 times and the
  // path ends near 8300 bytes, while each single name stays within the usual limit of 255.
  for (std::size_t length = 0; length < 2 * PATH_MAX; length += 251) {
    const std::string name(250, 'd');
    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(name.c_str()), 0);
  }
  for (const char* name : {"v.~(1).dat", "v.~(2).dat"}) ASSERT_EQ(::close(::creat(name, 0600)), 0);
  // Goes back before the drop, so that the run does not start from inside the folder it scans and
  // relative paths mean the same as before.
  fs::current_path(startedIn);

  program().dropAndWait((work.path() / "History").string());
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert",
                   "[警告] 有 3 个文件、2 个文件夹未能列出，已略过，其中的文件不会被删除"
                   "（名称无法识别：3 个文件、2 个文件夹）。"}));
  // The two v files lie at the bottom of the long chain. Had the scan built whole paths for its
  // system calls, they would be missing here and counted in the warning.
  EXPECT_EQ(source(),
            (Texts{"a.~(1).dat", "a.~(2).dat", "v.~(1).dat", "v.~(2).dat", "文件总大小:0M"}));
  EXPECT_EQ(deletions(), (Texts{"a.~(1).dat", "v.~(1).dat", "待删除大小:0M"}));
  // Deleting must also reach the file at the end of the long path. The confirmation counts 2
  // files, a.~(1).dat and v.~(1).dat, and is followed by the closing message.
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert",
                   "[提示] 此操作不可逆，确认删除？\n将删除 2 个文件（共 0M），位于：" +
                       (work.path() / "History").string(),
                   "[提示] 处理完毕！"}));
  // Files left out of the lists stay on the disk, as the warning promises.
  EXPECT_TRUE(fs::exists(work.path() / "History/bad\xfe/one.~(1).dat"));
}

TEST_F(WorkerTest, TheWarningCountsAFolderThatCannotBeRead) {
  TempFolder work("U");
  work.file("History/a.txt");
  // The name is unreadable as well, but the scan cannot get far enough to see it. The warning must
  // therefore count one folder and no files.
  work.file("History/locked/\xff.txt");
  fs::permissions(work.path() / "History/locked", fs::perms::none);
  // Root can read a folder without any permission bits, so the refusal cannot be provoked there
  // and the test is skipped.
  const bool readable = ::access((work.path() / "History/locked").c_str(), R_OK) == 0;
  if (readable) {
    // The rights must go back on this path too, since a folder without them cannot be emptied by
    // an ordinary user.
    fs::permissions(work.path() / "History/locked", fs::perms::owner_all);
    GTEST_SKIP() << "this user reads folders whatever their permissions (root)";
  }
  program().dropAndWait((work.path() / "History").string());
  fs::permissions(work.path() / "History/locked", fs::perms::owner_all);
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert",
                   "[警告] 有 1 个文件夹未能列出，已略过，其中的文件不会被删除"
                   "（无法读取：1 个文件夹）。"}));
  EXPECT_EQ(source(), (Texts{"a.txt", "文件总大小:0M"}));
}

TEST_F(WorkerTest, TheCaptionShowsProgressWhileARunIsActive) {
  TempFolder work("P");
  work.file("History/a.txt");
  // This name is here to raise the warning box. The box, held open, stops the worker in the middle
  // of its run, where the progress caption can be read without a race.
  work.file("History/\xff.txt");
  program().holdBoxes();
  program().drop((work.path() / "History").string());
  program().waitForHeldBox();
  const std::string caption = program().textProperty(QM_UNIT_WINDOW, QM_PROP_WINDOW_CAPTION);
  // The value was copied while the box was held. The run has to end before the last check, which
  // expects the plain caption again.
  program().releaseBoxes();
  program().waitThreads();
  // The count is 1 because the file with the unreadable name is not among those found.
  EXPECT_EQ(caption, "Quillmark - 已找到 1 个文件 - " + work.prefix("History"));
  EXPECT_EQ(program().textProperty(QM_UNIT_WINDOW, QM_PROP_WINDOW_CAPTION), "Quillmark");
}

TEST_F(WorkerTest, VersionsOfOneFileAreGroupedWhateverOrderTheFolderHoldsThemIn) {
  TempFolder work("V");
  // Files are created from the highest version down, with two kinds of names mixed, so the order
  // of creation does not match the order of versions. The remainder by 3 spreads the notes over
  // three groups: note0 ends at version 39, note1 at 40 and note2 at 38.
  for (int version = 40; version >= 1; --version) {
    work.file("History/plan.~(" + std::to_string(version) + ").dat");
    work.file("History/note" + std::to_string(version % 3) + ".~(" + std::to_string(version) +
              ").txt");
  }
  program().dropAndWait((work.path() / "History").string());
  EXPECT_EQ(keep(), (Texts{"note0.~(39).txt", "note1.~(40).txt", "note2.~(38).txt",
                           "plan.~(40).dat", "保留文件大小:0M"}));
  // 80 files less the 4 kept leave 76, and the size line makes 77.
  EXPECT_EQ(deletions().size(), 77u);
}

// ---- Runs one at a time ------------------------------------------------------

TEST_F(WorkerTest, ANewAcceptedDropStartsFromEmptyLists) {
  TempFolder first("F1");
  first.file("History/old.~(1).dat");
  first.file("History/old.~(2).dat");
  TempFolder second("F2");
  second.file("History/new.~(1).dat");
  program().dropAndWait((first.path() / "History").string());
  program().dropAndWait((second.path() / "History").string());
  EXPECT_EQ(source(), (Texts{"new.~(1).dat", "文件总大小:0M"}));
  EXPECT_EQ(keep(), (Texts{"new.~(1).dat", "保留文件大小:0M"}));
  // The old.~(1).dat marked by the first run must be gone, or the button would delete from a
  // folder that is no longer shown.
  EXPECT_EQ(deletions(), (Texts{"待删除大小:0M"}));
}

TEST_F(WorkerTest, EveryRunLeavesTheFolderTextAtItsLastFilesFolder) {
  TempFolder first("T1");
  first.file("History/a.txt");
  first.file("History/S/b.txt");
  TempFolder second("T2");
  second.file("History/c.txt");
  const auto folderText = [&] {
    return program().textProperty(QM_UNIT_WINDOW, QM_PROP_WINDOW_FOLDER_TEXT);
  };
  // The second round starts with the text of the other folder still in place, so a text that is
  // set once, or carried over from the run before, would fail here.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    program().dropAndWait((first.path() / "History").string());
    EXPECT_EQ(folderText(), first.prefix("History/S"));
    program().dropAndWait((second.path() / "History").string());
    EXPECT_EQ(folderText(), second.prefix("History"));
  }
}

TEST_F(WorkerTest, WhileARunIsActiveNothingElseTouchesItsListsAndTheLatestDropWaits) {
  TempFolder work("G");
  work.folder("Refused");
  work.file("One/History/one.~(1).dat");
  work.file("Two/History/two.~(1).dat");
  work.file("Two/History/two.~(2).dat");
  program().holdBoxes();
  // The name test refuses this folder, and the box that reports it is held. The run therefore
  // stays active for as long as the test needs, with nothing scanned.
  program().drop((work.path() / "Refused").string());
  program().waitForHeldBox();

  EXPECT_FALSE(deleteEnabled());
  EXPECT_FALSE(program().pressDelete());
  // The right click comes first, as it does for a user; even then the Clear entry stays disabled,
  // since clearing would change lists that belong to the active run.
  program().rightClickSource();
  EXPECT_FALSE(program().enabled(QM_UNIT_MENU_CLEAR));
  EXPECT_FALSE(program().chooseClear());
  program().drop((work.path() / "One/History").string());
  // Replaces the drop of One, which is still waiting. There is a single waiting place and not a
  // queue, so One is never scanned.
  program().drop((work.path() / "Two/History").string());
  EXPECT_TRUE(source().empty()) << "the waiting drops have not run";

  program().releaseBoxes();
  program().waitThreads();
  EXPECT_EQ(source(), (Texts{"two.~(1).dat", "two.~(2).dat", "文件总大小:0M"}))
      << "only the latest waiting drop ran";
  EXPECT_EQ(deletions().size(), 2u);
  // The path of the drop that ran last, not of the one it replaced.
  EXPECT_EQ(droppedPath(), (work.path() / "Two/History").string());
  EXPECT_TRUE(deleteEnabled());
}

// ---- Classification ----------------------------------------------------------

// Fills the source list as a scan would and runs the classification.
class ClassificationTest : public WorkerTest {
 protected:
  struct Item {
    std::string folder;  // below the temporary folder
    std::string name;
    std::uintmax_t bytes = 1024;
  };

  // The files are really created because the classification measures them on the disk by folder
  // and name. It reads the list and the size total, so both must be set before classify() is
  // called.
  void classifyItems(const std::vector<Item>& items) {
    int64_t total = 0;
    for (const Item& item : items) {
      work_.file(item.folder + "/" + item.name, item.bytes);
      const std::string folder = work_.prefix(item.folder);
      addListItem(Cell::IdListSource, item.name.c_str(), folder.c_str());
      // Rounds up to whole kilobytes as the scan does: 1024 bytes give 1, 1025 give 2.
      total += static_cast<int64_t>((item.bytes + 1023) / 1024);
    }
    setSizeTotal(total);
    classify();
  }

  std::string prefix(const std::string& folder) const { return work_.prefix(folder); }

  // One folder for the whole test. Files of earlier calls stay in it, which does no harm because
  // the classification works from the source list and not from the folder.
  TempFolder work_{"History"};
};

TEST_F(ClassificationTest, WorkedExample) {
  // The sizes are 600 + 2048 + 500 + 1000 = 4148 KB, shown as 4M. Kept are 2048 + 1000 = 3048 KB,
  // shown as 2M, and 600 + 500 = 1100 KB go, shown as 1M. The fractions are cut, so the two parts
  // need not add up to the total.
  classifyItems({{"h", "plan.~(1).dat", 600 * 1024},
                 {"h", "plan.~(12).dat", 2048 * 1024},
                 {"h", "plan.~(3).dat", 500 * 1024},
                 {"h", "note.~(5).dat", 1000 * 1024}});
  EXPECT_EQ(source(), (Texts{"plan.~(1).dat", "plan.~(12).dat", "plan.~(3).dat", "note.~(5).dat",
                             "文件总大小:4M"}));
  EXPECT_EQ(keep(), (Texts{"plan.~(12).dat", "note.~(5).dat", "保留文件大小:2M"}));
  EXPECT_EQ(deletions(), (Texts{"plan.~(1).dat", "plan.~(3).dat", "待删除大小:1M"}));
  EXPECT_TRUE(deleteEnabled());
  // Two groups, plan and note, leave the counter at 1.
  EXPECT_EQ(groupCounter(), 1);
  // The current line is the size line, whose index equals the number of files above it: 4 here,
  // and 2 in each of the other lists.
  EXPECT_EQ(program().integerProperty(QM_UNIT_LIST_SOURCE, QM_PROP_LIST_CURRENT), 4);
  EXPECT_EQ(program().integerProperty(QM_UNIT_LIST_KEEP, QM_PROP_LIST_CURRENT), 2);
  EXPECT_EQ(program().integerProperty(QM_UNIT_LIST_DELETE, QM_PROP_LIST_CURRENT), 2);
}

TEST_F(ClassificationTest, KeepRules) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    Texts kept;
    Texts deleted;
  };
  // A file is marked for deletion when another file of its group has a higher version. Whatever
  // cannot be ranked is kept: no marker, no digit in the version, an empty key, or a group without
  // a version above 0. Equal versions keep each other, so 01 and 1 both stay while 0 goes. Order
  // within each expected list follows the source list.
  const Case cases[] = {
      {"versions compare as numbers",
       {"a.~(12).d", "a.~(3).d", "a.~(9).d"},
       {"a.~(12).d"},
       {"a.~(3).d", "a.~(9).d"}},
      {"lone file without version", {"plan.~.dat"}, {"plan.~.dat"}, {}},
      // The versions of one file: the same name once the version text is out.
      {"another ending is another file",
       {"budget.~(5).xlsx", "budget.~(7).csv", "budget.~(8).xlsx"},
       {"budget.~(7).csv", "budget.~(8).xlsx"},
       {"budget.~(5).xlsx"}},
      {"the same version of two files",
       {"report.~(3).doc", "report.~(3).pdf"},
       {"report.~(3).doc", "report.~(3).pdf"},
       {}},
      {"another text before the marker",
       {"plan.~(12).dat", "plan_~(7).dat"},
       {"plan.~(12).dat", "plan_~(7).dat"},
       {}},
      {"groups wherever they stand",
       {"a.~(1).txt", "a.~(1).zip", "a.~(2).txt"},
       {"a.~(1).zip", "a.~(2).txt"},
       {"a.~(1).txt"}},
      {"versions apart in folder order",
       {"plan.~(1).dat", "note.~(1).dat", "plan.~(2).dat"},
       {"note.~(1).dat", "plan.~(2).dat"},
       {"plan.~(1).dat"}},
      {"neighbours of two files, one apart",
       {"p.~(1).d", "p.~(2).d", "q.~(5).d", "q.~(6).d", "p.~(3).d"},
       {"q.~(6).d", "p.~(3).d"},
       {"p.~(1).d", "p.~(2).d", "q.~(5).d"}},
      {"negative versions never win",
       {"x.~(-2).dat", "x.~(1).dat"},
       {"x.~(1).dat"},
       {"x.~(-2).dat"}},
      {"no version above 0 keeps the whole group",
       {"x.~(-2).dat", "x.~(-1).dat", "x.~(0).dat"},
       {"x.~(-2).dat", "x.~(-1).dat", "x.~(0).dat"},
       {}},
      {"all singletons", {"a.~(1).dat", "b.~(1).dat"}, {"a.~(1).dat", "b.~(1).dat"}, {}},
      // The version comes from the marker after the "~", not from an earlier "(".
      {"parentheses before the marker",
       {"budget(2019).~(1).xlsx", "budget(2019).~(2).xlsx", "budget(2019).~(3).xlsx"},
       {"budget(2019).~(3).xlsx"},
       {"budget(2019).~(1).xlsx", "budget(2019).~(2).xlsx"}},
      {"dates as versions",
       {"report.~(2024-01-05).doc", "report.~(2024-12-24).doc", "report.~(2024-03-01).doc"},
       {"report.~(2024-12-24).doc"},
       {"report.~(2024-01-05).doc", "report.~(2024-03-01).doc"}},
      {"past 2^31",
       {"x.~(2147483647).dat", "x.~(2147483648).dat"},
       {"x.~(2147483648).dat"},
       {"x.~(2147483647).dat"}},
      {"past 2^64",
       {"y.~(18446744073709551616).dat", "y.~(18446744073709551615).dat"},
       {"y.~(18446744073709551616).dat"},
       {"y.~(18446744073709551615).dat"}},
      {"equal values written apart are all kept",
       {"a.~(01).dat", "a.~(1).dat", "a.~(0).dat"},
       {"a.~(01).dat", "a.~(1).dat"},
       {"a.~(0).dat"}},
      {"neither of 2 and 2.1 is lower",
       {"v.~(2).d", "v.~(2.1).d", "v.~(1).d"},
       {"v.~(2).d", "v.~(2.1).d"},
       {"v.~(1).d"}},
      // Files without a version marker are never deleted.
      {"names without ~ are kept", {"a(1).txt", "b(2).txt"}, {"a(1).txt", "b(2).txt"}, {}},
      {"unversioned names with parentheses",
       {"photo(1).jpg", "readme.txt", "zz.txt"},
       {"photo(1).jpg", "readme.txt", "zz.txt"},
       {}},
      {"names without a version beside versions",
       {"plan.~(3).dat", "plan.~.dat", "plan.~(5).dat"},
       {"plan.~.dat", "plan.~(5).dat"},
       {"plan.~(3).dat"}},
      {"an empty key names no file",
       {"~(2).dat", "~(9).dat", "a~(1).b", "a~(9).b"},
       {"~(2).dat", "~(9).dat", "a~(1).b", "a~(9).b"},
       {}},
      {"a version text without a digit",
       {"n.~(new).txt", "n.~(1).txt", "n.~(2).txt"},
       {"n.~(new).txt", "n.~(2).txt"},
       {"n.~(1).txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the files of the case before would still be in the source list and join the
    // groups, as all cases use the folder h.
    clearLists();
    std::vector<Item> items;
    for (const std::string& name : c.names) items.push_back({"h", name, 1024});
    classifyItems(items);
    Texts kept = c.kept;
    // Each file has 1 KB and no case comes near 1024 files, so the sizes read 0M throughout and
    // the table can leave them out.
    kept.push_back("保留文件大小:0M");
    Texts deleted = c.deleted;
    deleted.push_back("待删除大小:0M");
    EXPECT_EQ(keep(), kept);
    EXPECT_EQ(deletions(), deleted);
    EXPECT_EQ(deleteEnabled(), !c.deleted.empty());
  }
}

TEST_F(ClassificationTest, GroupsNeverSpanFolders) {
  // Same name and versions 1 and 2, which in one folder would delete the first. In different
  // folders they are different files, and both stay.
  classifyItems({{"A", "p.~(1).dat"}, {"B", "p.~(2).dat"}});
  EXPECT_EQ(keep(), (Texts{"p.~(1).dat", "p.~(2).dat", "保留文件大小:0M"}));
  EXPECT_EQ(deletions(), (Texts{"待删除大小:0M"}));
}

TEST_F(ClassificationTest, FilesAreMatchedAndMeasuredByFolderAndName) {
  // The names repeat across folders with different sizes, so a lookup by name alone would show.
  // The right sum is 2048 + 1024 = 3072 KB or 3M; measuring A twice would give 4M and B twice 2M.
  classifyItems({{"A", "x.~(1).dat", 2048 * 1024},
                 {"A", "x.~(2).dat", 1024},
                 {"B", "x.~(1).dat", 1024 * 1024},
                 {"B", "x.~(2).dat", 1024}});
  EXPECT_EQ(program().items(QM_UNIT_LIST_DELETE),
            (std::vector<ListItem>{
                {"x.~(1).dat", prefix("A")}, {"x.~(1).dat", prefix("B")}, {"待删除大小:3M", ""}}));
  EXPECT_EQ(program().items(QM_UNIT_LIST_KEEP), (std::vector<ListItem>{{"x.~(2).dat", prefix("A")},
                                                                       {"x.~(2).dat", prefix("B")},
                                                                       {"保留文件大小:0M", ""}}));
}

TEST_F(ClassificationTest, AMissingFileCountsMinusOneKilobyte) {
  work_.file("h/a.~(1).dat", 1024 * 1024);
  const std::string folder = prefix("h");
  addListItem(Cell::IdListSource, "a.~(1).dat", folder.c_str());
  // Listed but not created, like a file that vanishes between the scan and the classification.
  addListItem(Cell::IdListSource, "missing.~(2).dat", folder.c_str());
  setSizeTotal(1024);
  classify();
  // 1024 - 1 = 1023 KB falls just short of a megabyte and reads 0M. Counted as 0, the missing file
  // would leave 1M.
  EXPECT_EQ(keep(), (Texts{"a.~(1).dat", "missing.~(2).dat", "保留文件大小:0M"})) << "1024 - 1 KB";
}

}  // namespace
}  // namespace qm::app
