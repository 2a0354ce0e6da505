// The kernel running whole program images written with the image writer:
// with the Qt view in this process, and headless through the host interface
// of the real kernel module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QAbstractItemView>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "kernel/core/code_page.h"
#include "kernel/host/host_api.h"
#include "kernel/testing/offscreen_run.h"
#include "kernel/testing/synthetic_program.h"

namespace qm::kernel {
namespace {

using testing::boundSlot;
using testing::SyntheticRoutines;

// The image the running routines belong to, and what they saw.
std::byte* runningImage = nullptr;
// The routines append here in the order they run, so a test compares the whole sequence. Neither
// worker routine appends itself: one sets an atomic flag, the other adds a list item.
std::vector<std::string> events;

// Looks the slot up through runningImage, so that pointer must name the current image before a
// routine runs. A test that builds another image has to set it again.
template <class Slot>
Slot slot(uint32_t offset) {
  return boundSlot<Slot>(runningImage, offset);
}

// A unit is named by the window's id in the first half of the cell and its own id in the second,
// with its type as the tag.
qm_cell unit(uint32_t id, uint32_t type) { return qm_cell{testing::kWindow, id, type}; }

void entryRoutine(uint32_t, const qm_cell*) {
  slot<qm_slot_load_start_window>(QM_SLOT_LOAD_START_WINDOW)(testing::kWindow);
  // Blocks until the window is closed or the host ends the run; what follows shows that control
  // comes back to the program.
  slot<qm_slot_run_message_loop>(QM_SLOT_RUN_MESSAGE_LOOP)();
  events.push_back("loop ended");
  // The tests expect this 7 back as the result of the run, which tells a full pass through this
  // routine from an early end.
  slot<qm_slot_exit_program>(QM_SLOT_EXIT_PROGRAM)(7);
}

// As the program's start-up handler: the source list becomes the drop
// target and the delete button is disabled.
void startUpRoutine(uint32_t, const qm_cell*) {
  events.push_back("start-up");
  auto command = slot<qm_slot_kernel_command>(QM_SLOT_KERNEL_COMMAND);
  const qm_cell list = unit(testing::kLeftList, QM_TYPE_LIST_BOX);
  uint64_t handle = command(QM_CMD_CONTROL_HANDLE, 1, &list);
  // A cell holds two 32-bit halves, so the 64-bit handle is split with the low half first:
  // 0x100000002 would become 2 and 1.
  const qm_cell registration[2] = {
      unit(testing::kDropObject, QM_TYPE_DROP_OBJECT),
      qm_cell{static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32), QM_TAG_INTEGER}};
  // Ties the drop object to the left list's handle. Drops on that list then raise the drop event,
  // while the right list, never registered, takes none.
  slot<qm_slot_library_command>(QM_SLOT_LIBRARY_COMMAND)(testing::kDropLibrary, QM_EDROP_REGISTER,
                                                         2, registration);
  slot<qm_slot_property_write>(QM_SLOT_PROPERTY_WRITE)(testing::kWindow, testing::kButton,
                                                       QM_PROP_DISABLED, -1, 1, 0);
}

// The path arrives as one argument, or as an omitted one when it cannot be given as text. A failed
// assertion here leaves only this routine; the program runs on.
void dropRoutine(uint32_t count, const qm_cell* args) {
  ASSERT_EQ(count, 1u);
  if (args[0].tag == QM_TAG_OMITTED) {
    events.push_back("drop without a text");
    return;
  }
  ASSERT_EQ(args[0].tag, static_cast<uint32_t>(QM_TAG_TEXT));
  auto address = qm_cell_address(&args[0]);
  // The text is zero-terminated and in the program's own code page, so the bytes recorded are not
  // UTF-8 for a path with Chinese characters.
  events.push_back(std::string("drop ") + reinterpret_cast<const char*>(address));
}

// Start-up disables this button, so "button" in the recorded events would mean that a disabled
// control still reached its handler.
void buttonRoutine(uint32_t, const qm_cell*) { events.push_back("button"); }

// The usual set of handlers. Tests that need another behaviour replace single members of the
// result before they build the image from it.
SyntheticRoutines routines() {
  SyntheticRoutines chosen;
  chosen.entry = entryRoutine;
  chosen.startUp = startUpRoutine;
  chosen.button = buttonRoutine;
  chosen.drop = dropRoutine;
  return chosen;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    // The image comes first, because assigning the vector can change the address that runningImage
    // must hold.
    image = testing::syntheticImage(routines());
    runningImage = image.data();
  }
  // Owns the bytes the program runs from, so it must stay unchanged until the run is over.
  std::vector<std::byte> image;
};

// The callback gets the view once the window is loaded and the start-up handler has run. Closing
// the window at its end lets the entry routine go on to its exit code.
TEST_F(ProgramRunTest, QtViewBuildsTheWindowFromTheDefinitionRecords) {
  auto code =
      testing::runWithQtView(reinterpret_cast<uintptr_t>(image.data()), [](Runtime&, QtView& view) {
        QWidget* window = view.window();
        EXPECT_EQ(window->windowTitle(), "Test window");
        EXPECT_EQ(window->minimumSize(), QSize(678, 515));
        EXPECT_EQ(window->maximumSize(), QSize(678, 515));
        EXPECT_EQ(window->pos(), QPoint(50, 50));
        // Every control the window shows stands where the definition puts it,
        // with the definition's text.
        for (const UnitDescription& unit : testing::testWindow().units) {
          // The window was checked above, the drop object has no widget, and menu items become
          // actions, so none of them has a geometry to compare.
          if (unit.id == testing::kWindowUnit || unit.id == testing::kDropObject ||
              isKernelType(unit.type, kKindMenuItem))
            continue;
          SCOPED_TRACE(unit.id);
          auto* widget = static_cast<QWidget*>(view.unitWidget(unit.id));
          ASSERT_NE(widget, nullptr);
          EXPECT_EQ(widget->geometry(),
                    QRect(unit.rect.left, unit.rect.top, unit.rect.width, unit.rect.height));
          // isVisible() also needs the parent on screen, so this covers the window's show() as
          // well as the control's own flag.
          EXPECT_TRUE(widget->isVisible());
          const QString text = QString::fromStdString(utf8FromText(unit.text));
          // The cast gives null for another widget class, so lists pass through without a text
          // comparison.
          if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), text);
          }
          if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), text);
          }
        }
        auto* source = static_cast<QAbstractItemView*>(view.unitWidget(testing::kLeftList));
        // The definition stores colours with red in the low byte: this blue, (0, 0, 255), is the
        // stored value 0xFF0000.
        EXPECT_EQ(source->palette().color(QPalette::Text), QColor(0, 0, 255));
        EXPECT_EQ(source->palette().color(QPalette::Base), QColor(0xEC, 0xEC, 0xEC));
        // The viewport is the child widget that covers the rows and gets the pointer there, so the
        // cursor and the drops are checked on it, not on the list around it.
        EXPECT_EQ(source->viewport()->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(source->viewport()->acceptDrops());
        EXPECT_EQ(view.unitWidget(testing::kDropObject), nullptr);
        // The start-up handler ran before the script, and its writes show.
        EXPECT_EQ(events, std::vector<std::string>{"start-up"});
        EXPECT_FALSE(static_cast<QWidget*>(view.unitWidget(testing::kButton))->isEnabled());
        // MainWindow's close handler quits the loop; without this the run would stay in exec().
        window->close();
      });
  ASSERT_TRUE(code) << code.error().message;
  EXPECT_EQ(*code, 7);
  // Compared after the run, since "loop ended" is recorded only once the loop has returned.
  EXPECT_EQ(events, (std::vector<std::string>{"start-up", "loop ended"}));
}

// The real kernel module and its host interface.
class HostRunTest : public ProgramRunTest {
 protected:
  // The module is expected beside the test binary. /proc/self/exe is a link to that binary, so the
  // working directory does not matter.
  void SetUp() override {
    ProgramRunTest::SetUp();
    std::string path =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / "krnln.fnr").string();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a run, and
    // RTLD_LOCAL keeps the module's symbols from libraries loaded later.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
  }
  // F is a function type, taken with decltype from the host header, so calls are checked against
  // the declared signature while the address comes from the loaded module. A name the module does
  // not export gives null.
  template <class F>
  F* find(const char* name) {
    return reinterpret_cast<F*>(dlsym(module, name));
  }
  // On failure the result is null and the reason stands in `error`. The callbacks are passed by
  // address, and as a member of the fixture they last for the whole test.
  qm_host* start(char* error, size_t size) {
    return find<decltype(qm_host_start)>("qm_host_start")(reinterpret_cast<uintptr_t>(image.data()),
                                                          &callbacks, error, size);
  }

  // Stands in for the user: records the box as "[title] text" and presses OK at once. It is static
  // because the callback is a plain function pointer.
  static int answer(void*, const char* title, const char* text, int) {
    events.push_back(std::string("[") + title + "] " + text);
    return QM_ANSWER_OK;
  }
  qm_host_callbacks callbacks{nullptr, answer, nullptr};
  void* module = nullptr;
};

// The neighbours 999 and 1001 show that the number must match exactly, not merely reach a minimum.
TEST_F(HostRunTest, GetNewSockGivesTheEntryForInterface1000Only) {
  auto getNewSock = find<uintptr_t(uint32_t)>("GetNewSock");
  ASSERT_NE(getNewSock, nullptr);
  EXPECT_NE(getNewSock(QM_KERNEL_INTERFACE), 0u);
  EXPECT_EQ(getNewSock(999), 0u);
  EXPECT_EQ(getNewSock(1001), 0u);
}

TEST_F(HostRunTest, DropsReachOnlyTheRegisteredListAndTheRunEnds) {
  char error[256] = {};
  qm_host* host = start(error, sizeof error);
  ASSERT_NE(host, nullptr) << error;
  auto drop = find<decltype(qm_host_drop)>("qm_host_drop");
  // 0 means that no handler took the drop, and the event list at the end has no entry for it.
  EXPECT_EQ(drop(host, testing::kRightList, "/tmp/History"), 0);
  // A path that is not UTF-8 is dropped without a text.
  EXPECT_EQ(drop(host, testing::kLeftList, "/tmp/\xFF/History"), 1);
  // The host takes UTF-8 and the program sees its code page: the six bytes of 文件 arrive as the
  // four bytes CE C4 BC FE.
  EXPECT_EQ(drop(host, testing::kLeftList, "/tmp/文件/History"), 1);
  EXPECT_EQ(find<decltype(qm_host_enabled)>("qm_host_enabled")(host, testing::kButton), 0);
  // The start-up handler disabled the button, so activating it is turned down and "button" is
  // never recorded.
  EXPECT_EQ(find<decltype(qm_host_activate)>("qm_host_activate")(host, testing::kButton), 0);
  EXPECT_EQ(find<decltype(qm_host_visible)>("qm_host_visible")(host, testing::kDropObject), 0);
  char* caption = find<decltype(qm_host_text_property)>("qm_host_text_property")(
      host, testing::kWindowUnit, QM_PROP_WINDOW_CAPTION);
  EXPECT_STREQ(caption, "Test window");
  // The returned text belongs to the caller and goes back through the module's own release
  // function, after its last use.
  find<decltype(qm_host_free)>("qm_host_free")(caption);
  // Ending the run lets the entry routine finish, so "loop ended" and the code 7 exist only after
  // this call; the events are compared last for that reason.
  EXPECT_EQ(find<decltype(qm_host_end)>("qm_host_end")(host), 7);
  EXPECT_EQ(events, (std::vector<std::string>{"start-up", "drop without a text",
                                              "drop /tmp/\xCE\xC4\xBC\xFE/History", "loop ended"}));
}

// A drop handler that hands its work to a thread, and a thread that asks the
// user before it fills a list.
void workerRoutine(uint32_t, const qm_cell*) {
  auto command = slot<qm_slot_kernel_command>(QM_SLOT_KERNEL_COMMAND);
  // The literals are bytes in the program's code page; the callback gets them converted, as "[提示]
  // 继续？".
  const qm_cell box[4] = {addressCell(QM_TAG_TEXT, "\xBC\xCC\xD0\xF8\xA3\xBF"),  // 继续？
                          integerCell(1), addressCell(QM_TAG_TEXT, "\xCC\xE1\xCA\xBE"),
                          qm_cell{0, 0, 0}};
  // The worker stops here until the box is answered, so the item added below proves that the
  // answer came back to this thread.
  uint64_t answer = command(QM_CMD_MESSAGE_BOX, 4, box);
  const qm_cell item[3] = {unit(testing::kBottomList, QM_TYPE_LIST_BOX),
                           addressCell(QM_TAG_TEXT, answer == QM_ANSWER_OK ? "ok" : "cancel"),
                           qm_cell{0, 0, 0}};
  command(QM_CMD_ADD_LIST_ITEM, 3, item);
}
// A subroutine argument points to a variable that holds the routine's address, not to the routine.
// Being global, the variable outlives the handler that starts the thread.
uintptr_t workerCell = reinterpret_cast<uintptr_t>(&workerRoutine);

void dropStartsWorker(uint32_t, const qm_cell*) {
  int32_t handle = 0;
  // The third argument is the address of `handle`, through which the library gives back the new
  // thread's handle.
  const qm_cell start[3] = {addressCell(QM_TAG_SUBROUTINE, &workerCell), qm_cell{0, 0, 0},
                            addressCell(QM_TAG_INTEGER, &handle)};
  auto library = slot<qm_slot_library_command>(QM_SLOT_LIBRARY_COMMAND);
  library(testing::kThreadLibrary, QM_ETHREAD_START, 3, start);
  // Built only now, because `handle` is 0 until the start command has filled it. Closing the
  // handle does not end the thread, whose list item the test still expects.
  const qm_cell close = integerCell(handle);
  library(testing::kThreadLibrary, QM_ETHREAD_CLOSE_HANDLE, 1, &close);
}

// A program whose exit routine releases what its worker still uses: the run
// must end only after the worker.
std::atomic<bool> slowWorkerEnded{false};

void slowWorkerRoutine(uint32_t, const qm_cell*) {
  // Long enough for the window to close and the loop to end first, so a run that did not wait
  // would reach the exit routine while the flag is still false.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  slowWorkerEnded = true;
}
uintptr_t slowWorkerCell = reinterpret_cast<uintptr_t>(&slowWorkerRoutine);

// Reads the flag when it runs, so the recorded text itself tells which of the two came first.
void exitRoutine(uint32_t, const qm_cell*) {
  events.push_back(slowWorkerEnded ? "exit routine after the worker"
                                   : "exit routine while the worker runs");
}
uintptr_t exitRoutineCell = reinterpret_cast<uintptr_t>(&exitRoutine);

// Registration has to come first, since entryRoutine stays in the loop and then asks for the
// program's exit.
void entryWithExitRoutine(uint32_t count, const qm_cell* args) {
  // As with the worker cells, the service gets the address of the variable that holds the
  // routine's address.
  const uintptr_t routine = reinterpret_cast<uintptr_t>(&exitRoutineCell);
  slot<qm_slot_runtime_service>(QM_SLOT_RUNTIME_SERVICE)(QM_SERVICE_REGISTER_EXIT, 1, &routine);
  entryRoutine(count, args);
}

void dropStartsSlowWorker(uint32_t, const qm_cell*) {
  // No address for a handle is given, so the program keeps nothing to wait on; the waiting is left
  // to the run itself.
  const qm_cell start[3] = {addressCell(QM_TAG_SUBROUTINE, &slowWorkerCell), qm_cell{0, 0, 0},
                            qm_cell{0, 0, 0}};
  slot<qm_slot_library_command>(QM_SLOT_LIBRARY_COMMAND)(testing::kThreadLibrary, QM_ETHREAD_START,
                                                         3, start);
}

TEST_F(ProgramRunTest, TheExitRoutinesRunAfterAWorkerThatOutlivesTheWindow) {
  SyntheticRoutines chosen = routines();
  chosen.entry = entryWithExitRoutine;
  chosen.drop = dropStartsSlowWorker;
  // The fixture's image holds the usual handlers, so a new one is built and runningImage follows
  // it to the new buffer.
  image = testing::syntheticImage(chosen);
  runningImage = image.data();
  // The flag is global and would stay true from an earlier pass, for instance when the tests are
  // repeated in one process.
  slowWorkerEnded = false;
  auto code = testing::runWithQtView(
      reinterpret_cast<uintptr_t>(image.data()), [](Runtime& runtime, QtView& view) {
        const qm_cell path = addressCell(QM_TAG_TEXT, "/t/History");
        // Starts the worker, and the window closes right after, while the worker should still be
        // asleep.
        runtime.raiseEvent(testing::kDropObject, QM_EVENT_DROPPED, 1, &path);
        view.window()->close();
      });
  ASSERT_TRUE(code) << code.error().message;
  EXPECT_EQ(*code, 7);
  EXPECT_EQ(events,
            (std::vector<std::string>{"start-up", "loop ended", "exit routine after the worker"}));
}

// The drop returns with the worker still on its way, so the test lets the host wait for the
// threads before it looks at the list.
TEST_F(HostRunTest, TheHostAnswersAWorkersMessageBoxWhileItWaits) {
  SyntheticRoutines chosen = routines();
  chosen.drop = dropStartsWorker;
  image = testing::syntheticImage(chosen);
  runningImage = image.data();
  char error[256] = {};
  qm_host* host = start(error, sizeof error);
  ASSERT_NE(host, nullptr) << error;
  EXPECT_EQ(find<decltype(qm_host_drop)>("qm_host_drop")(host, testing::kLeftList, "/t/History"),
            1);
  // The worker needs its box answered before it can end, so this wait has to serve the callback
  // too; a plain join would never return.
  find<decltype(qm_host_wait_threads)>("qm_host_wait_threads")(host);
  ASSERT_EQ(find<decltype(qm_host_item_count)>("qm_host_item_count")(host, testing::kBottomList),
            1u);
  char* item =
      find<decltype(qm_host_item_text)>("qm_host_item_text")(host, testing::kBottomList, 0);
  // "ok" follows from the callback's QM_ANSWER_OK; another answer would have added "cancel".
  EXPECT_STREQ(item, "ok");
  find<decltype(qm_host_free)>("qm_host_free")(item);
  EXPECT_EQ(find<decltype(qm_host_end)>("qm_host_end")(host), 7);
  EXPECT_EQ(events, (std::vector<std::string>{"start-up", "[提示] 继续？", "loop ended"}));
}

TEST_F(HostRunTest, ASupportLibraryOfAnotherVersionIsRefusedClearly) {
  testing::SyntheticOptions options;
  // The image asks for major version 3 while the library present is 2.0, which is what the message
  // must name.
  options.threadLibraryMajor = 3;
  image = testing::syntheticImage(routines(), options);
  runningImage = image.data();
  char error[512] = {};
  EXPECT_EQ(start(error, sizeof error), nullptr);
  EXPECT_NE(std::string(error).find("EThread.qml has version 2.0; this program needs version 3.0."),
            std::string::npos)
      << error;
  // The refusal comes before any of the program's handlers runs, so not even "start-up" is
  // recorded.
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace qm::kernel
