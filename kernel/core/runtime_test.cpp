/*
 * Drives a Runtime the way a program's code does: through the addresses in its slot table, cast to
 * the interface's function types, with arguments packed into cells. The fixture builds a new
 * program, runtime and fake view for each test and fills the routine cells with one recording
 * function, which notes its calls in the global that SetUp clears. Results come back as words that
 * the tests read as integers, texts or halves of a real. Cases that end the process run as death
 * tests, so that only the child process ends.
 */
#include "kernel/core/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include "kernel/testing/fake_view.h"
#include "kernel/core/heap.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

using testing::FakeView;
using testing::TestCode;

// What the test routines saw.
struct Seen {
  // One entry for each call, in call order. A text cell copied here still holds only an address,
  // which may be stale once the call has returned.
  std::vector<std::vector<qm_cell>> calls;
  std::vector<std::string> texts;
};
// Global because a routine is a plain function of a count and cells, with no place for a pointer
// to the fixture.
Seen seen;

// Copies the texts while the call is still running, when the addresses in the cells are sure to
// hold.
void recordingRoutine(uint32_t count, const qm_cell* args) {
  // A call with no arguments may pass null: the range is then empty and the call is still
  // recorded, as an empty entry.
  seen.calls.emplace_back(args, args + count);
  for (uint32_t i = 0; i < count; ++i)
    if (args[i].tag == QM_TAG_TEXT) seen.texts.emplace_back(Arguments(count, args).text(i));
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = {};
    // Routine cells lie 8 bytes apart, so the offsets run 0, 8, 16. Each starts with the recorder,
    // and a test replaces only the cell it needs.
    for (uint32_t cell = 0; cell < testing::kCellCount * 8; cell += 8)
      code.set(cell, recordingRoutine);
    Program program = testing::testProgram(code);
    program.emptyText = emptyText;
    runtime = std::make_unique<Runtime>(std::move(program));
    auto fake = std::make_unique<FakeView>();
    // Taken before the move gives the view to the runtime. The pointer is good only as long as
    // that runtime lives.
    view = fake.get();
    runtime->setView(std::move(fake));
  }

  template <class Slot>
  Slot slot(uint32_t offset) {
    // Slot offsets step by 4 whatever the size of a pointer, so offset 12 is cell 3 even where
    // each cell takes 8 bytes.
    return reinterpret_cast<Slot>(runtime->slotTable()[offset / 4]);
  }
  uint64_t command(uint32_t offset, std::vector<qm_cell> cells) {
    return slot<qm_slot_kernel_command>(QM_SLOT_KERNEL_COMMAND)(
        offset, static_cast<uint32_t>(cells.size()), cells.data());
  }
  // The string to return is built before the local wrapper is destroyed, so the caller never holds
  // the address itself.
  std::string textResult(uint64_t word) {
    HeapText text(reinterpret_cast<char*>(static_cast<uintptr_t>(word)));
    return text.get();
  }
  static qm_cell text(const char* value) { return addressCell(QM_TAG_TEXT, value); }
  static qm_cell list(uint32_t unit) {
    return unitCell({testing::kWindow, unit, QM_TYPE_LIST_BOX});
  }

  // This and the code are declared before the runtime: members are destroyed in reverse order, so
  // both outlast the run that uses them.
  const char emptyText[1] = "";
  TestCode code;
  std::unique_ptr<Runtime> runtime;
  FakeView* view = nullptr;
};

TEST_F(RuntimeTest, SlotTableHoldsThirteenServices) {
  for (uintptr_t cell : runtime->slotTable()) EXPECT_NE(cell, 0u);
  EXPECT_EQ(Runtime::current(), runtime.get());
}

TEST_F(RuntimeTest, PopUpMenuWithTwoOmittedCellsNamesTheMenu) {
  // A cell of zeros, tag included, marks an argument that the caller left out.
  const qm_cell omitted{0, 0, 0};
  command(QM_CMD_POP_UP_MENU,
          {unitCell({testing::kWindow, testing::kWindowUnit, QM_TYPE_WINDOW}),
           unitCell({testing::kWindow, testing::kMenu, QM_TYPE_MENU_ITEM}), omitted, omitted});
  EXPECT_EQ(view->poppedMenus, std::vector<uint32_t>{testing::kMenu});
}

TEST_F(RuntimeTest, TextAndNumberCommands) {
  struct Case {
    const char* name;
    uint32_t offset;
    std::vector<qm_cell> cells;
    int32_t integer;
  };
  // Positions count bytes from 1, and a start of 0 searches from the beginning: in "a~b~c" the
  // first "~" is at 2, and a search from 3 finds the one at 4. A search that finds nothing gives
  // -1, not 0.
  const Case integers[] = {
      {"length of the const empty text", QM_CMD_TEXT_LENGTH, {text(emptyText)}, 0},
      {"length counts bytes", QM_CMD_TEXT_LENGTH, {text("\xC7\xE5\xBF\xD5")}, 4},
      {"find from the start",
       QM_CMD_FIND_TEXT,
       {text("a~b~c"), text("~"), integerCell(0), integerCell(0)},
       2},
      {"find at or after start",
       QM_CMD_FIND_TEXT,
       {text("a~b~c"), text("~"), integerCell(3), integerCell(0)},
       4},
      {"find nothing",
       QM_CMD_FIND_TEXT,
       {text("abc"), text("~"), integerCell(1), integerCell(0)},
       -1},
      {"find ignoring case",
       QM_CMD_FIND_TEXT,
       {text("History"), text("HISTORY"), integerCell(1), qm_cell{1, 0, QM_TAG_LOGICAL}},
       1},
      {"find sub-text with start omitted",
       QM_CMD_FIND_SUB_TEXT,
       {text("name~1"), text("~"), qm_cell{0, 0, 0}, qm_cell{0, 0, QM_TAG_LOGICAL}},
       5},
      {"to integer of a decimal text", QM_CMD_TO_INTEGER, {text("-42")}, -42},
      {"to integer of no digits", QM_CMD_TO_INTEGER, {text("x")}, 0},
  };
  // The result is a 64-bit word. The cast keeps its low half, so -1 compares equal whatever the
  // upper half holds.
  for (const Case& c : integers)
    EXPECT_EQ(static_cast<int32_t>(command(c.offset, c.cells)), c.integer) << c.name;

  EXPECT_EQ(textResult(command(QM_CMD_LEFT_TEXT, {text("History"), integerCell(4)})), "Hist");
  // A negative count gives an empty text instead of failing.
  EXPECT_EQ(textResult(command(QM_CMD_LEFT_TEXT, {text("History"), integerCell(-1)})), "");
  EXPECT_EQ(textResult(command(QM_CMD_RIGHT_TEXT, {text("/w/History"), integerCell(7)})),
            "History");
  // Start 3 and length 2 take bytes 3 and 4 of "a(12)b", which are "12".
  EXPECT_EQ(
      textResult(command(QM_CMD_MIDDLE_TEXT, {text("a(12)b"), integerCell(3), integerCell(2)})),
      "12");
  EXPECT_EQ(textResult(command(QM_CMD_INTEGER_TO_TEXT, {integerCell(-17)})), "-17");
  // With the fourth and fifth cells left out, both quotes are replaced, not just the first.
  EXPECT_EQ(textResult(command(QM_CMD_REPLACE_TEXT,
                               {text("a\"b\""), text("\""), text("#"), qm_cell{0, 0, 0},
                                qm_cell{0, 0, 0}, qm_cell{1, 0, QM_TAG_LOGICAL}})),
            "a#b#");
}

TEST_F(RuntimeTest, RealsTravelAsHalves) {
  // 7.5 / 2.0 is 3.75, cut to 3.0; the remainder is then 7.5 - 3 * 2.0 = 1.5.
  EXPECT_EQ(realOfResult(command(QM_CMD_INTEGER_QUOTIENT, {realCell(7.5), realCell(2.0)})), 3.0);
  EXPECT_EQ(realOfResult(command(QM_CMD_REMAINDER, {realCell(7.5), realCell(2.0)})), 1.5);
  EXPECT_EQ(realOfResult(command(QM_CMD_MAGNITUDE, {realCell(2049.0)})), 2049.0);
  qm_cell half = realCell(1024.0);
  uint64_t bits = 0;
  double value = 1024.0;
  // Copying the bytes gives the bit pattern of the double: 1024.0 is 0x4090000000000000, so the
  // low half is 0 and the high half 0x40900000.
  std::memcpy(&bits, &value, sizeof bits);
  EXPECT_EQ(half.low, static_cast<uint32_t>(bits));
  EXPECT_EQ(half.high, static_cast<uint32_t>(bits >> 32));
}

TEST_F(RuntimeTest, ListCommandsGoStraightToTheModel) {
  command(QM_CMD_ADD_LIST_ITEM, {list(testing::kLeftList), text("a.txt"), qm_cell{0, 0, 0}});
  command(QM_CMD_ADD_LIST_ITEM, {list(testing::kLeftList), text("b.txt"), qm_cell{0, 0, 0}});
  // List indexes count from 0, unlike text positions, so 1 names "b.txt".
  command(QM_CMD_SET_LIST_ITEM_DATA, {list(testing::kLeftList), integerCell(1), text("/d")});
  // With a data text, the item comes with its data.
  command(QM_CMD_ADD_LIST_ITEM,
          {list(testing::kLeftList), text("c.txt"), qm_cell{0, 0, 0}, text("/e")});
  EXPECT_EQ(textResult(command(QM_CMD_LIST_ITEM_DATA, {list(testing::kLeftList), integerCell(2)})),
            "/e");
  command(QM_CMD_CLEAR_LIST, {list(testing::kLeftList)});
  command(QM_CMD_ADD_LIST_ITEM, {list(testing::kLeftList), text("a.txt"), qm_cell{0, 0, 0}});
  command(QM_CMD_ADD_LIST_ITEM, {list(testing::kLeftList), text("b.txt"), qm_cell{0, 0, 0}});
  command(QM_CMD_SET_LIST_ITEM_DATA, {list(testing::kLeftList), integerCell(1), text("/d")});
  EXPECT_EQ(command(QM_CMD_LIST_COUNT, {list(testing::kLeftList)}), 2u);
  EXPECT_EQ(command(QM_CMD_LIST_COUNT, {list(testing::kRightList)}), 0u);
  EXPECT_EQ(textResult(command(QM_CMD_LIST_ITEM_TEXT, {list(testing::kLeftList), integerCell(1)})),
            "b.txt");
  EXPECT_EQ(textResult(command(QM_CMD_LIST_ITEM_DATA, {list(testing::kLeftList), integerCell(1)})),
            "/d");
  // An item that was given no data reads as an empty text, the same answer as for an index outside
  // the list.
  EXPECT_EQ(textResult(command(QM_CMD_LIST_ITEM_DATA, {list(testing::kLeftList), integerCell(0)})),
            "");
  // Outside the list: an empty text, never a failure.
  EXPECT_EQ(textResult(command(QM_CMD_LIST_ITEM_TEXT, {list(testing::kLeftList), integerCell(2)})),
            "");
  EXPECT_EQ(textResult(command(QM_CMD_LIST_ITEM_TEXT, {list(testing::kLeftList), integerCell(-1)})),
            "");
  command(QM_CMD_CLEAR_LIST, {list(testing::kLeftList)});
  EXPECT_EQ(command(QM_CMD_LIST_COUNT, {list(testing::kLeftList)}), 0u);
}

TEST_F(RuntimeTest, PropertiesReadBackAsWritten) {
  auto write = slot<qm_slot_property_write>(QM_SLOT_PROPERTY_WRITE);
  auto read = slot<qm_slot_property_read>(QM_SLOT_PROPERTY_READ);
  // The -1 and the final 0 fill the parameter the slot ignores and the high half of the value.
  write(testing::kWindow, testing::kButton, QM_PROP_DISABLED, -1, 1, 0);
  EXPECT_EQ(read(testing::kWindow, testing::kButton, QM_PROP_DISABLED, -1), 1u);
  EXPECT_FALSE(runtime->model().enabled(testing::kButton));
  // The halves join to 0x00000000FFFFFFFF, yet -1 is read back as a full 64-bit value: the
  // property is a signed 32-bit number that is widened on reading.
  write(testing::kWindow, testing::kLeftList, QM_PROP_LIST_CURRENT, -1, 0xFFFFFFFFu, 0);
  EXPECT_EQ(
      static_cast<int64_t>(read(testing::kWindow, testing::kLeftList, QM_PROP_LIST_CURRENT, -1)),
      -1);

  // A text property keeps a copy: the caller may free its text at once.
  char* folder = heapText("/home/u/History");
  // A text travels as its address, cut into two 32-bit halves that the slot joins again.
  auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(folder));
  write(testing::kWindow, testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT, -1,
        static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32));
  heapFree(folder);
  EXPECT_EQ(
      textResult(read(testing::kWindow, testing::kWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT, -1)),
      "/home/u/History");
  EXPECT_EQ(textResult(read(testing::kWindow, testing::kWindowUnit, QM_PROP_WINDOW_CAPTION, -1)),
            "Test window");
  // Asks only that the view was told of changes; how many times is left open.
  EXPECT_GT(view->stateChanges, 0);
}

TEST_F(RuntimeTest, MessageBoxConvertsTextsAndGivesTheAnswer) {
  view->answer = Answer::Cancel;
  // The cells are text, buttons, title and one left out. Button value 1 arrives as OkCancel, and
  // both GB18030 texts reach the view as UTF-8.
  uint64_t answer = command(QM_CMD_MESSAGE_BOX, {text("\xCC\xE1\xCA\xBE"), integerCell(1),
                                                 text("\xBE\xAF\xB8\xE6"), qm_cell{0, 0, 0}});
  EXPECT_EQ(answer, static_cast<uint64_t>(QM_ANSWER_CANCEL));
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, "提示");
  EXPECT_EQ(view->boxes[0].title, "警告");
  EXPECT_EQ(view->boxes[0].buttons, Buttons::OkCancel);
}

TEST_F(RuntimeTest, ToIntegerOfASubroutinePointerGivesTheCellsFunction) {
  // The constant is a byte offset, while the array is indexed by 8-byte cells, hence the division.
  // The command must give the function stored in the cell, not the address of the cell.
  const void* cell = code.cells.data() + testing::kDropCell / 8;
  EXPECT_EQ(command(QM_CMD_TO_INTEGER, {addressCell(QM_TAG_SUBROUTINE, cell)}),
            reinterpret_cast<uintptr_t>(&recordingRoutine));
}

TEST_F(RuntimeTest, EventsCallTheBoundRoutine) {
  const qm_cell args[3] = {integerCell(5), integerCell(6), integerCell(2)};
  runtime->raiseEvent(testing::kLeftList, QM_EVENT_RIGHT_RELEASE, 3, args);
  // An event without a bound routine is dropped quietly, so just one call is recorded.
  runtime->raiseEvent(testing::kLeftList, QM_EVENT_ACTIVATED, 0, nullptr);  // not bound
  ASSERT_EQ(seen.calls.size(), 1u);
  ASSERT_EQ(seen.calls[0].size(), 3u);
  EXPECT_EQ(seen.calls[0][0].low, 5u);
  EXPECT_EQ(seen.calls[0][2].tag, static_cast<uint32_t>(QM_TAG_INTEGER));
}

TEST_F(RuntimeTest, AnEventFromAnotherThreadIsQueuedWithItsOwnTextCopy) {
  std::thread other([this] {
    std::string path = "/tmp/History";
    qm_cell cell = addressCell(QM_TAG_TEXT, path.c_str());
    runtime->raiseEvent(testing::kDropObject, QM_EVENT_DROPPED, 1, &cell);
    // Overwrites the text in place, at the same length, so a queued call that had kept the address
    // could not show the old path.
    path.assign(path.size(), 'x');
  });
  // The event has been raised by the time the join returns, so an empty record proves that it was
  // queued and not called on the other thread.
  other.join();
  EXPECT_TRUE(seen.calls.empty());
  // The queued call runs here, on the thread that runs the loop.
  view->runMessageLoop();
  EXPECT_EQ(seen.texts, std::vector<std::string>{"/tmp/History"});
}

// A thread the program starts writes the lists it fills as their one writer:
// another thread's clearing waits for the writer's next call on the list.
std::promise<void>* writerAppended = nullptr;
// Shared with the routine through a global and set before the thread starts, as the routine can
// capture nothing.
std::shared_future<void> listCleared;

TEST_F(RuntimeTest, AThreadTheProgramStartsWritesItsListsAsTheirOneWriter) {
  std::promise<void> appended, cleared;
  writerAppended = &appended;
  listCleared = cleared.get_future().share();
  // Has no captures, so that it converts to the plain function a routine cell holds; it finds the
  // run through current() and the promises through the globals.
  code.set(testing::kClearCell, [](uint32_t, const qm_cell*) {
    UnitModel& model = Runtime::current()->model();
    model.addItem(testing::kLeftList, "a");
    writerAppended->set_value();
    listCleared.wait();
    model.addItem(testing::kLeftList, "b");
  });
  ASSERT_TRUE(runtime->startProgramThread(
      reinterpret_cast<uintptr_t>(code.cells.data() + testing::kClearCell / 8)));
  // From here on "a" is in the list and the writer is held until the clearing has been asked for.
  appended.get_future().wait();
  runtime->model().clearList(testing::kLeftList);
  // The clearing has returned but not taken effect: the count of 1 is still "a".
  EXPECT_EQ(runtime->model().itemCount(testing::kLeftList), 1u);
  cleared.set_value();
  // The writer's second call carries out the clearing and then adds "b". Waiting also keeps the
  // local promises alive until the thread has finished with them.
  runtime->waitForThreads();
  EXPECT_EQ(runtime->model().itemCount(testing::kLeftList), 1u);
  EXPECT_EQ(runtime->model().itemText(testing::kLeftList, 0), "b");
}

TEST_F(RuntimeTest, ExitRoutinesRunOnce) {
  auto service = slot<qm_slot_runtime_service>(QM_SLOT_RUNTIME_SERVICE);
  const uintptr_t routine =
      reinterpret_cast<uintptr_t>(code.cells.data() + testing::kClearCell / 8);
  // The service takes its items as an array of words, so the address of the single word serves as
  // an array of one. The word itself is the address of the routine cell.
  service(QM_SERVICE_REGISTER_EXIT, 1, &routine);
  slot<qm_slot_exit_program>(QM_SLOT_EXIT_PROGRAM)(0);
  EXPECT_TRUE(seen.calls.empty()) << "a hosted run leaves the exit routines to its host";
  runtime->runExitRoutines();
  // A second run finds the routines already run and calls none, so the count stays at 1.
  runtime->runExitRoutines();
  EXPECT_EQ(seen.calls.size(), 1u);
}

TEST_F(RuntimeTest, ExitProgramEndsTheProcessWithItsCodeAfterTheExitRoutines) {
  // Without a host, exit program itself runs the exit routines and ends the process.
  view->hostedRun = false;
  // Writes to stderr because the death test matches the child's error output; anything recorded in
  // the child's memory would be lost with it.
  code.set(testing::kClearCell,
           [](uint32_t, const qm_cell*) { std::fputs("exit routine\n", stderr); });
  const uintptr_t routine =
      reinterpret_cast<uintptr_t>(code.cells.data() + testing::kClearCell / 8);
  slot<qm_slot_runtime_service>(QM_SLOT_RUNTIME_SERVICE)(QM_SERVICE_REGISTER_EXIT, 1, &routine);
  EXPECT_EXIT(slot<qm_slot_exit_program>(QM_SLOT_EXIT_PROGRAM)(3), ::testing::ExitedWithCode(3),
              "exit routine");
}

TEST_F(RuntimeTest, ASlotCalledAfterTheRunHasEndedSaysSo) {
  // Fetched while the runtime exists, since slot() reads the runtime's own table. The function
  // behind the address stays callable after the reset and finds no current run.
  auto count = slot<qm_slot_kernel_command>(QM_SLOT_KERNEL_COMMAND);
  runtime.reset();
  const qm_cell cell = list(testing::kLeftList);
  EXPECT_DEATH(count(QM_CMD_LIST_COUNT, 1, &cell), "after its run had ended");
}

TEST_F(RuntimeTest, AnUnknownCommandEndsTheRunWithAMessage) {
  EXPECT_EXIT(command(0x7FC, {}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "kernel command 0x7fc, which this kernel does not provide");
}

TEST(HeapTest, AnAllocationThatFailsEndsTheProcess) {
  // The sanitizers' allocator says it in its own words. (Windows' death
  // tests know only simple regular expressions: no alternatives.)
  EXPECT_DEATH(heapAllocate(SIZE_MAX / 2),
               ::testing::AnyOf(::testing::HasSubstr("Quillmark: Insufficient memory! (a block of"),
                                ::testing::HasSubstr("exceeds maximum supported size")));
}

TEST_F(RuntimeTest, PrepareArrayGivesAnEmptyArrayThatResizeMayGrow) {
  void* array = nullptr;
  // The second item is the address of the variable that receives the new array.
  const uintptr_t items[2] = {4, reinterpret_cast<uintptr_t>(&array)};
  slot<qm_slot_runtime_service>(QM_SLOT_RUNTIME_SERVICE)(QM_SERVICE_PREPARE_ARRAY, 2, items);
  ASSERT_NE(array, nullptr);
  uint32_t header[2];
  std::memcpy(header, array, sizeof header);
  // An empty array is a header of two 32-bit words, 1 and then 0, with no elements after it.
  EXPECT_EQ(header[0], 1u);
  EXPECT_EQ(header[1], 0u);
  // 12 bytes are the 8 of the header and 4 more. Resizing may move the block, so the old pointer
  // is replaced by the result.
  array = slot<qm_slot_resize>(QM_SLOT_RESIZE)(array, 12);
  slot<qm_slot_free>(QM_SLOT_FREE)(array);
}

TEST_F(RuntimeTest, RunTimeErrorNamesCodeRoutineAndPosition) {
  // The code is printed in decimal, the other two in hexadecimal without leading zeros: 0x04010108
  // shows as 0x4010108.
  EXPECT_EXIT(slot<qm_slot_runtime_error>(QM_SLOT_RUNTIME_ERROR)(4, 0x04010108, 0x407),
              ::testing::ExitedWithCode(EXIT_FAILURE),
              "Run-time error 4 in routine 0x4010108 at position 0x407");
}

}  // namespace
}  // namespace qm::kernel

namespace qm::kernel {
namespace {

TEST_F(RuntimeTest, DllCommandsReachThePlatformStandIns) {
  auto dll = slot<qm_slot_dll_command>(QM_SLOT_DLL_COMMAND);
  const char* text = "abc";
  const uintptr_t copy[3] = {reinterpret_cast<uintptr_t>(text), reinterpret_cast<uintptr_t>(text),
                             0};
  // The result is a full word, wide enough to carry an address back unchanged.
  EXPECT_EQ(dll(0, 3, copy, 0x04010008, 0x15C), reinterpret_cast<uintptr_t>(text));
  uint32_t record[7] = {};
  const uintptr_t peek[5] = {reinterpret_cast<uintptr_t>(record), 0, 0, 0, 1};
  EXPECT_EQ(dll(1, 5, peek, 0x04010009, 0x37), 0u);
}

TEST_F(RuntimeTest, ADllCommandWithAnotherWordCountIsAStackErrorAtTheCallersPlace) {
  auto dll = slot<qm_slot_dll_command>(QM_SLOT_DLL_COMMAND);
  const uintptr_t words[4] = {};
  // The test above calls command 1 with five words; four here give error 6, reported with the
  // routine and position the caller passed in.
  EXPECT_EXIT(dll(1, 4, words, 0x04010009, 0x37), ::testing::ExitedWithCode(EXIT_FAILURE),
              "Run-time error 6 in routine 0x4010009 at position 0x37");
}

}  // namespace
}  // namespace qm::kernel
