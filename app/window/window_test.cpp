// The window's handlers and the deletion, run through the real kernel
// headless on real folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/code_layout.h"
#include "app/testing/test_program.h"
#include "app/units.h"
#include "app/window/deletion.h"

namespace qm::app {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::TestProgram;
using Texts = std::vector<std::string>;

// Expected in full when no file is left behind. When files are left, the message opens with the
// same words and adds their number, names and reasons.
constexpr char kDone[] = "[提示] 处理完毕！";

// The confirmation of the deletion of `files` files of `size` in `folder`.
std::string confirmation(int files, const std::string& size, const std::string& folder) {
  // The wording for deleting outright; the trash test spells out its own first line. The size is
  // passed as finished text with its unit, such as "0M", and isn't computed here.
  return "[提示] 此操作不可逆，确认删除？\n将删除 " + std::to_string(files) + " 个文件（共 " +
         size + "），位于：" + folder;
}

TestProgram& program() { return TestProgram::get(); }

// Reads the counter straight from the program's variable memory, at its byte offset. The copy by
// memcpy makes no assumption about the alignment of that offset.
int32_t groupCounterOfRun() {
  int32_t value;
  std::memcpy(&value, static_cast<const char*>(program().varMemory()) + kVarGroupCounter,
              sizeof value);
  return value;
}

// Takes the user's way: the menu has to pop up first, because its handler is what enables or
// disables Clear from the current source list. With an empty source list Clear is disabled, so
// items in the other two lists would stay.
void clearLists() {
  program().rightClickSource();
  program().chooseClear();
}

bool allListsEmpty() {
  return program().texts(QM_UNIT_LIST_SOURCE).empty() &&
         program().texts(QM_UNIT_LIST_KEEP).empty() && program().texts(QM_UNIT_LIST_DELETE).empty();
}

bool deleteEnabled() { return program().enabled(QM_UNIT_BUTTON_DELETE); }

// Has to run before any test that scans: neither Clear nor a deletion disables the button again,
// so a later start would find it enabled.
TEST(WindowStartUpTest, DeleteButtonStartsDisabledAndTheSourceListTakesDrops) {
  EXPECT_FALSE(deleteEnabled());
  EXPECT_EQ(groupCounterOfRun(), 1);
  EXPECT_EQ(program().integerProperty(QM_UNIT_DROP_OBJECT, QM_PROP_DROP_SETTING), 1);
  // Start-up registers the source list's handle alone as a drop target, so drops on other units
  // aren't delivered.
  EXPECT_FALSE(program().dropOnto(QM_UNIT_LIST_KEEP, "/nowhere/History"));
  EXPECT_FALSE(program().dropOnto(QM_UNIT_BUTTON_DELETE, "/nowhere/History"));
  // True means that the drop was delivered, not that the folder was accepted: the name is refused
  // by the alert expected below.
  EXPECT_TRUE(program().drop("/nowhere/Other"));
  program().waitThreads();
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", "[警告] 文件名不匹配，禁止拖入！"}));
  EXPECT_FALSE(deleteEnabled());
}

class WindowTest : public ::testing::Test {
 protected:
  // The order matters. The clear handler returns without doing anything while a run is active, so
  // the threads are waited for first. Events are taken last, so that nothing from an earlier test
  // or from the clearing counts as this test's.
  void SetUp() override {
    program().waitThreads();
    clearLists();
    program().takeEvents();
  }

  // The confirmation of a deletion in this test's History folder.
  std::string confirm(int files = 1, const std::string& size = "0M") const {
    // The defaults fit a scan with one older version of a tiny file, whose size reads "0M".
    return confirmation(files, size, history());
  }

  // A History folder with two versions of plan, scanned.
  void scanPlanVersions() {
    work_.file("History/plan.~(1).dat");
    work_.file("History/plan.~(2).dat");
    program().dropAndWait(history());
    // Both names share the key "plan.~().dat", so version 1 is listed and version 2 kept. The list
    // ends with its size line, hence two entries for one file. A failed ASSERT leaves just this
    // helper, not the calling test.
    ASSERT_EQ(program().texts(QM_UNIT_LIST_DELETE), (Texts{"plan.~(1).dat", "待删除大小:0M"}));
    program().takeEvents();
  }

  std::string history() const { return (work_.path() / "History").string(); }
  fs::path inHistory(const std::string& relative) const {
    return work_.path() / "History" / relative;
  }

  TempFolder work_{"Work"};
};

TEST_F(WindowTest, ContextMenuOffersClearOnlyWhenTheSourceListHasItems) {
  program().rightClickSource();
  EXPECT_EQ(program().poppedMenu(), QM_UNIT_MENU_OPTIONS);
  EXPECT_FALSE(program().enabled(QM_UNIT_MENU_CLEAR));
  EXPECT_FALSE(program().chooseClear());

  // An empty folder is enough: the run still appends the total line to the source list, which
  // makes its count 1 and Clear available.
  work_.folder("History");
  program().dropAndWait(history());
  program().rightClickSource();
  EXPECT_TRUE(program().enabled(QM_UNIT_MENU_CLEAR));
}

TEST_F(WindowTest, OnlyTheSourceListDecidesWhetherClearIsOffered) {
  // Items are added directly, since a scan would fill the source list as well.
  addListItem(Cell::IdListKeep, "k", nullptr);
  addListItem(Cell::IdListDelete, "d", nullptr);
  program().rightClickSource();
  EXPECT_FALSE(program().enabled(QM_UNIT_MENU_CLEAR));
  // This item also lets the next SetUp clear up: without it Clear would stay disabled and "k" and
  // "d" would remain in their lists.
  addListItem(Cell::IdListSource, "s", nullptr);
  program().rightClickSource();
  EXPECT_TRUE(program().enabled(QM_UNIT_MENU_CLEAR));
}

TEST_F(WindowTest, ClearEmptiesAllListsAndLeavesTheButton) {
  scanPlanVersions();
  ASSERT_TRUE(deleteEnabled());
  program().rightClickSource();
  EXPECT_TRUE(program().chooseClear());
  EXPECT_TRUE(allListsEmpty());
  // The button's state is set at start-up and at the end of a run; clearing the lists doesn't
  // touch it, so it stays enabled over an empty delete list.
  EXPECT_TRUE(deleteEnabled());
  EXPECT_TRUE(program().takeEvents().empty());
}

TEST_F(WindowTest, DeletionWithAnEmptyKeepListAsksForAFolderFirst) {
  scanPlanVersions();
  // The button is still enabled after this, so the press reaches the handler, which has to notice
  // the empty lists itself and ask no confirmation.
  clearLists();
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", "[提示] 请先在上方原文件框中拖入指定文件夹"}));
  EXPECT_TRUE(fs::exists(inHistory("plan.~(1).dat")));
}

TEST_F(WindowTest, ConfirmedDeletionDeletesTheDeleteListAndEmptiesTheLists) {
  scanPlanVersions();
  ASSERT_TRUE(program().pressDelete());
  // No answer was set, so the question counts as confirmed; the completion message follows it.
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm(), kDone}));
  EXPECT_FALSE(fs::exists(inHistory("plan.~(1).dat")));
  EXPECT_TRUE(fs::exists(inHistory("plan.~(2).dat")));
  EXPECT_TRUE(allListsEmpty());
  EXPECT_TRUE(deleteEnabled()) << "the button is left as it was";

  // The first deletion emptied the keep list too, so a second press asks for a folder instead of
  // confirming a deletion of nothing.
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", "[提示] 请先在上方原文件框中拖入指定文件夹"}));
}

TEST_F(WindowTest, CancelledDeletionChangesNothing) {
  scanPlanVersions();
  // Must be set before the press, because the question is asked and answered while the press is
  // handled.
  program().answerNextQuestion(QM_ANSWER_CANCEL);
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm()}));
  EXPECT_TRUE(fs::exists(inHistory("plan.~(1).dat")));
  // The file and the size line are both still listed, so the user can press again.
  EXPECT_EQ(program().texts(QM_UNIT_LIST_DELETE).size(), 2u);
}

TEST_F(WindowTest, DeletionUsesEachFilesOwnFolder) {
  work_.file("History/A/x.~(1).dat");
  work_.file("History/A/x.~(2).dat");
  work_.file("History/B/x.~(1).dat");
  work_.file("History/B/x.~(2).dat");
  // Versions compete within one folder. Here 9 is alone in History and stays, while A and B each
  // lose version 1 to their own version 2. Grouped across folders, 9 would win and four files
  // would be listed instead of two.
  work_.file("History/x.~(9).dat");
  program().dropAndWait(history());
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm(2), kDone}));
  EXPECT_FALSE(fs::exists(inHistory("A/x.~(1).dat")));
  EXPECT_FALSE(fs::exists(inHistory("B/x.~(1).dat")));
  EXPECT_TRUE(fs::exists(inHistory("A/x.~(2).dat")));
  EXPECT_TRUE(fs::exists(inHistory("B/x.~(2).dat")));
  EXPECT_TRUE(fs::exists(inHistory("x.~(9).dat")));
}

TEST_F(WindowTest, FilesThatCouldNotBeDeletedAreNamed) {
  scanPlanVersions();
  // Someone removed one file and put a folder of the same name in its place.
  fs::remove(inHistory("plan.~(1).dat"));
  // The path exists again, but no longer as the file the run listed, so the item is left alone and
  // named with that reason.
  fs::create_directory(inHistory("plan.~(1).dat"));
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert", confirm(),
                   "[提示] 处理完毕！未能删除 1 个文件：plan.~(1).dat（列出后已被改动）"}));
  // The lists are emptied even though a file was left; trying again takes a new scan.
  EXPECT_TRUE(allListsEmpty());
}

TEST_F(WindowTest, OfManyFilesLeftTheFirstThreeAreNamed) {
  for (int version = 1; version <= 5; ++version) {
    work_.file("History/plan.~(" + std::to_string(version) + ").dat");
  }
  program().dropAndWait(history());
  program().takeEvents();
  // Version 5 is the newest and kept, so versions 1 to 4 are the whole delete list, and all four
  // are made undeletable.
  for (int version = 1; version <= 4; ++version) {
    const fs::path path = inHistory("plan.~(" + std::to_string(version) + ").dat");
    fs::remove(path);
    fs::create_directory(path);
  }
  ASSERT_TRUE(program().pressDelete());
  // The number counts all four, while the names stop after three and "等" stands for the rest.
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert", confirm(4),
                   "[提示] 处理完毕！未能删除 4 个文件：plan.~(1).dat（列出后已被改动）、"
                   "plan.~(2).dat（列出后已被改动）、plan.~(3).dat（列出后已被改动） 等"}));
  EXPECT_TRUE(fs::exists(inHistory("plan.~(5).dat")));
}

TEST_F(WindowTest, TheConfirmationSaysHowManyFilesHowMuchAndWhere) {
  work_.file("History/plan.~(1).dat", 600 * 1024);
  // Versions compare as numbers: 12 beats 3, though "12" sorts before "3" as text. Were 3 kept,
  // the total would be 600 + 2048 + 1024 = 3672 KB instead of 2124 KB.
  work_.file("History/plan.~(12).dat", 2048 * 1024);
  work_.file("History/plan.~(3).dat", 500 * 1024);
  work_.file("History/sub/plan.~(1).dat", 1024 * 1024);
  work_.file("History/sub/plan.~(2).dat", 1);
  program().dropAndWait(history());
  program().takeEvents();
  program().answerNextQuestion(QM_ANSWER_CANCEL);
  ASSERT_TRUE(program().pressDelete());
  // 600 + 500 KB from History and 1024 KB from sub make 2124 KB, shown as "2M". The folder named
  // is the dropped one, although one file lies in sub.
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirmation(3, "2M", history())}))
      << "1100 + 1024 KB";
}

bool trashChecked() {
  // The menu's handler writes the check mark from the current setting each time it pops up, so the
  // menu is opened before the mark is read.
  program().rightClickSource();
  return program().integerProperty(QM_UNIT_MENU_TRASH, QM_PROP_MENU_CHECKED) == 1;
}

TEST_F(WindowTest, WithTheTrashItemCheckedTheOlderVersionsGoToTheTrashOrStay) {
  ASSERT_FALSE(trashChecked()) << "off by default";
  ASSERT_TRUE(program().choose(QM_UNIT_MENU_TRASH));
  ASSERT_TRUE(trashChecked());
  // The trash of this test's own data folder, never the user's.
  const fs::path data = work_.path() / "data";
  // Set before the first deletion, so that the trash folder is looked up below this test's folder.
  ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
  const std::string question =
      "[提示] 确认将这些文件移到回收站？\n将删除 1 个文件（共 0M），位于：" + history();

  scanPlanVersions();
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", question, kDone}));
  EXPECT_FALSE(fs::exists(inHistory("plan.~(1).dat")));
  EXPECT_TRUE(fs::exists(inHistory("plan.~(2).dat")));
  // The trash keeps the file itself under files and a record of it under info, and both have to be
  // there.
  EXPECT_TRUE(fs::exists(data / "Trash/files/plan.~(1).dat"));
  EXPECT_TRUE(fs::exists(data / "Trash/info/plan.~(1).dat.trashinfo"));

  // A trash that cannot take the file: it stays, named with why.
  fs::remove_all(data / "Trash");
  // A plain file stands where the trash needs its folder "files", so making that folder fails with
  // "Not a directory".
  work_.file("data/Trash/files");
  // Creates version 1 again, which the first half moved to the trash, and fills the lists that the
  // deletion emptied.
  scanPlanVersions();
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(
      program().takeEvents(),
      (Texts{"alert", question,
             "[提示] 处理完毕！未能删除 1 个文件：plan.~(1).dat（cannot make the trash folder " +
                 (data / "Trash/files").string() + ": Not a directory）"}));
  // A failed move to the trash doesn't fall back to deleting the file outright.
  EXPECT_TRUE(fs::exists(inHistory("plan.~(1).dat")));

  // The setting lives in the program, not in this fixture, so it is switched back for the tests
  // that follow.
  ASSERT_TRUE(program().choose(QM_UNIT_MENU_TRASH));
  EXPECT_FALSE(trashChecked());
  unsetenv("XDG_DATA_HOME");
}

TEST_F(WindowTest, OnlyFilesUnchangedSinceTheScanBesideUnchangedNewestVersionsAreDeleted) {
  // Both older versions of a stay when version 3 has changed: what made them superfluous is no
  // longer there as it was listed.
  constexpr char kNewestChanged[] =
      "[提示] 处理完毕！未能删除 2 "
      "个文件：a.~(1).dat（其最新版本已改动）、a.~(2).dat（其最新版本已改动）";
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and get the History
    // folder as their argument.
    void (*change)(const fs::path& history);
    std::string done;
    Texts left;  // of a's older versions
  };
  const Case cases[] = {
      {"nothing changed", [](const fs::path&) {}, kDone, {}},
      {"an older version written to",
       [](const fs::path& h) { std::ofstream(h / "a.~(1).dat", std::ios::app) << "more"; },
       "[提示] 处理完毕！未能删除 1 个文件：a.~(1).dat（列出后已被改动）",
       {"a.~(1).dat"}},
      {"the newest version still being written",
       [](const fs::path& h) { std::ofstream(h / "a.~(3).dat", std::ios::app) << "more"; },
       kNewestChanged,
       {"a.~(1).dat", "a.~(2).dat"}},
      {"the newest version replaced",
       [](const fs::path& h) {
         // The replacement has the same 1024 bytes as the scanned file, so its size alone doesn't
         // give the change away.
         std::ofstream(h / "new", std::ios::binary) << std::string(1024, 'x');
         fs::rename(h / "new", h / "a.~(3).dat");
       },
       kNewestChanged,
       {"a.~(1).dat", "a.~(2).dat"}},
      {"the newest version removed",
       [](const fs::path& h) { fs::remove(h / "a.~(3).dat"); },
       kNewestChanged,
       {"a.~(1).dat", "a.~(2).dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearLists();
    for (const char* name :
         {"a.~(1).dat", "a.~(2).dat", "a.~(3).dat", "b.~(1).dat", "b.~(2).dat"}) {
      // Writes all five files anew, restoring what the previous case changed or deleted.
      work_.file(std::string("History/") + name, 1024);
    }
    program().dropAndWait(history());
    program().takeEvents();
    c.change(work_.path() / "History");
    ASSERT_TRUE(program().pressDelete());
    // The question counts the listed files, a's versions 1 and 2 and b's version 1, even in the
    // cases where some of them are then left.
    EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm(3), c.done}));
    EXPECT_FALSE(fs::exists(inHistory("b.~(1).dat"))) << "another file's versions go as listed";
    Texts left;
    for (const char* name : {"a.~(1).dat", "a.~(2).dat"}) {
      if (fs::exists(inHistory(name))) left.push_back(name);
    }
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(WindowTest, AFileAlreadyGoneIsNoFailure) {
  scanPlanVersions();
  // The file is already gone, which is what the deletion was to achieve, so the plain completion
  // message follows. The question still counts it, as it goes by the list.
  fs::remove(inHistory("plan.~(1).dat"));
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm(), kDone}));
}

TEST_F(WindowTest, AFolderSwappedForALinkCannotRedirectADeletion) {
  TempFolder outside("Outside");
  const fs::path bait = outside.file("a.~(1).dat");
  work_.file("History/sub/a.~(1).dat");
  work_.file("History/sub/a.~(2).dat");
  program().dropAndWait(history());
  program().takeEvents();
  // Done after the scan: the listed path sub/a.~(1).dat now leads through the link to the bait,
  // which has the same name. Both the bait and the moved original have to survive.
  fs::rename(inHistory("sub"), inHistory("sub_moved"));
  fs::create_directory_symlink(outside.path(), inHistory("sub"));
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert", confirm(),
                   "[提示] 处理完毕！未能删除 1 个文件：sub/a.~(1).dat（列出后已被改动）"}));
  EXPECT_TRUE(fs::exists(bait));
  EXPECT_TRUE(fs::exists(inHistory("sub_moved/a.~(1).dat")));
}

TEST_F(WindowTest, TheDroppedFolderSwappedForALinkCannotRedirectADeletion) {
  TempFolder outside("Outside");
  const fs::path bait = outside.file("plan.~(1).dat");
  scanPlanVersions();
  // Here the dropped folder itself is replaced, not one below it, so the reason given is that the
  // folder is no longer in its place.
  fs::rename(work_.path() / "History", work_.path() / "History_moved");
  fs::create_directory_symlink(outside.path(), work_.path() / "History");
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(),
            (Texts{"alert", confirm(),
                   "[提示] 处理完毕！未能删除 1 个文件：plan.~(1).dat（拖入的文件夹已不在原处）"}));
  EXPECT_TRUE(fs::exists(bait));
  EXPECT_TRUE(fs::exists(work_.path() / "History_moved" / "plan.~(1).dat"));
}

TEST_F(WindowTest, ADroppedFolderThatIsALinkIsCleanedWhereItLeads) {
  work_.file("Real/History/plan.~(1).dat");
  work_.file("Real/History/plan.~(2).dat");
  // The link is there before the drop, so the run goes through it and its files are deleted,
  // unlike a link put in place after the scan.
  fs::create_directory_symlink(work_.path() / "Real/History", work_.path() / "History");
  program().dropAndWait(history());
  ASSERT_EQ(program().texts(QM_UNIT_LIST_DELETE), (Texts{"plan.~(1).dat", "待删除大小:0M"}));
  program().takeEvents();
  ASSERT_TRUE(program().pressDelete());
  // The question names the folder by the path that was dropped, not by the one the link leads to.
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm(), kDone}));
  EXPECT_FALSE(fs::exists(work_.path() / "Real/History/plan.~(1).dat"));
  EXPECT_TRUE(fs::exists(work_.path() / "Real/History/plan.~(2).dat"));
}

TEST_F(WindowTest, ALinkListedAsAFileIsDeletedAsTheLink) {
  TempFolder outside("Outside");
  const fs::path target = outside.file("target");
  work_.file("History/a.~(2).dat");
  // The link takes the place of version 1, so it is the older version and is listed like a file.
  fs::create_symlink(target, inHistory("a.~(1).dat"));
  program().dropAndWait(history());
  ASSERT_EQ(program().texts(QM_UNIT_LIST_DELETE), (Texts{"a.~(1).dat", "待删除大小:0M"}));
  program().takeEvents();
  ASSERT_TRUE(program().pressDelete());
  EXPECT_EQ(program().takeEvents(), (Texts{"alert", confirm(), kDone}));
  // Asks about the link itself; exists() would follow it to the target.
  EXPECT_FALSE(fs::is_symlink(inHistory("a.~(1).dat")));
  EXPECT_TRUE(fs::exists(target));
}

TEST(PathBelowRootTest, OnlyFoldersUnderTheRootQualify) {
  struct Case {
    const char* root;
    const char* folder;
    const char* name;
    const char* below;
  };
  // The returned program isn't used; the call makes sure it has been obtained before pathBelowRoot
  // runs, even when this test runs alone.
  program();
  // For a match, the root and one separator are cut from the folder and the name is added:
  // "/w/History/s/t/" leaves "s/t/", giving "s/t/a". "/w/HistoryX/" begins with the same letters
  // but has no separator after them, so the result is empty.
  const Case cases[] = {
      {"/w/History", "/w/History/", "a", "a"},
      {"/w/History", "/w/History/s/t/", "a", "s/t/a"},
      {"/w/History/", "/w/History/s/", "a", "s/a"},
      {"/w/History", "/w/HistoryX/", "a", ""},
      {"/w/History", "/w/", "a", ""},
      {"/w/History", "/w/History/", "", ""},
      {"", "/w/History/", "a", ""},
      // A folder is given with its trailing separator; one without is refused.
      {"/w/History", "/w/History/s", "a", ""},
      {"/w/History", "/w/History", "a", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathBelowRoot(c.root, c.folder, c.name), c.below) << c.root << " " << c.folder;
  }
}

}  // namespace
}  // namespace qm::app
