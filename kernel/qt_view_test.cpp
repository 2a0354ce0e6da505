/*
 * Runs a real QtView over a small test program and checks both directions of traffic. The
 * program's side is played by runtime commands and property writes, the user's side by synthetic
 * Qt events; results are read from the widgets and from the recorded `calls`. Loading the window
 * already raises the start-up event, so a test's own first event is calls[1]. Where a worker
 * thread takes part, the order of joining it and running the event loop matters, because widget
 * work happens on the test's thread.
 */
#include "kernel/qt_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "kernel/support_loader.h"
#include "kernel/testing/observed_view.h"
#include "kernel/testing/recorded_events.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

using testing::TestCode;

using testing::Call;
using testing::calls;
using testing::mainThread;

// /proc/self/exe is a link to the running binary; resolving it finds the support libraries beside
// the test program whatever the working directory is.
std::string executableFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// One application for the whole test program, never destroyed: Qt's own
// objects must not outlive it at exit.
void application() {
  // QApplication keeps referring to argc and argv for as long as it lives, so they are static
  // rather than locals of this call.
  static int argc = 1;
  static char name[] = "qt_view_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Gives each test a fresh runtime and a loaded window. The runtime owns the ObservedView, which
// owns the QtView; `view` and `observedView` are only borrowed pointers and dangle once TearDown()
// has reset the runtime.
class QtViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    // Recording has to be in place before loadWindow(), which raises the start-up event itself.
    testing::recordEvents(code);
    runtime = std::make_unique<Runtime>(testing::testProgram(code));
    // The modules must be set before the window loads: buildUnit() makes only buttons and list
    // boxes on its own and asks a support library for other controls, such as the labels.
    auto modules =
        loadSupportLibraries(executableFolder(), runtime->program().libraries, Runtime::services());
    ASSERT_TRUE(modules) << modules.error().message;
    runtime->setSupportModules(std::move(*modules));
    // Both raw pointers are taken before their owners are moved away, as the moved-from
    // unique_ptrs are null afterwards.
    auto qtView = std::make_unique<QtView>(*runtime);
    view = qtView.get();
    auto observed = std::make_unique<testing::ObservedView>(std::move(qtView));
    observedView = observed.get();
    runtime->setView(std::move(observed));
    view->loadWindow();
  }
  void TearDown() override {
    // Destroying the runtime takes the view and its widgets along; events still queued are then
    // handled here instead of inside the next test.
    runtime.reset();
    QCoreApplication::processEvents();
  }

  // The unit's widget comes as void*, so the cast checks nothing: W has to fit the widget the unit
  // really has. A unit without a widget gives null.
  template <class W = QWidget>
  W* widget(uint32_t unit) {
    return static_cast<W*>(view->unitWidget(unit));
  }
  // Runs a kernel command as the program's code would and hands back its raw result, such as a
  // control's handle or a message box's answer. The cells live only until the call returns.
  uint64_t command(uint32_t offset, std::vector<qm_cell> cells) {
    return runtime->kernelCommand(offset,
                                  Arguments(static_cast<uint32_t>(cells.size()), cells.data()));
  }
  static qm_cell list(uint32_t unit) { return unitCell({testing::kWindow, unit, QM_TYPE_LIST_BOX}); }

  // Declared ahead of the runtime built from it, so that it is destroyed after it.
  TestCode code;
  std::unique_ptr<Runtime> runtime;
  QtView* view = nullptr;
  testing::ObservedView* observedView = nullptr;
};

TEST_F(QtViewTest, WindowShowsEveryUnitAtItsStoredRectangle) {
  QWidget* window = view->window();
  EXPECT_EQ(window->windowTitle(), "Test window");
  // setFixedSize() sets both limits to one size. That size is not stored anywhere: loadWindow()
  // takes the furthest right and bottom edges of the shown controls, here 678 and 515.
  EXPECT_EQ(window->minimumSize(), QSize(678, 515));
  EXPECT_EQ(window->maximumSize(), QSize(678, 515));
  EXPECT_TRUE(window->isVisible());
  // Every control the window shows stands where the definition puts it.
  for (const UnitDescription& unit : runtime->program().window.units) {
    // These units have no control of their own to measure: the window is the parent, the drop
    // object gets no widget, and menu items become menus and actions.
    if (unit.id == testing::kWindowUnit || unit.id == testing::kDropObject ||
        isKernelType(unit.type, kKindMenuItem))
      continue;
    SCOPED_TRACE(unit.id);
    QWidget* control = widget(unit.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), QRect(unit.rect.left, unit.rect.top, unit.rect.width, unit.rect.height));
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->parentWidget(), window);
  }
  EXPECT_EQ(widget(testing::kDropObject), nullptr);
  auto* keep = qobject_cast<QLabel*>(widget(testing::kBottomLabel));
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->text(), "▼保留文件");
  EXPECT_FALSE(keep->autoFillBackground());
  EXPECT_EQ(widget<QPushButton>(testing::kButton)->text(), "删除");
}

TEST_F(QtViewTest, ListsHaveTheirColoursAndTheHandCursor) {
  struct Expected {
    uint32_t unit;
    QColor text;
    QColor back;
  };
  // The definition stores colours with red in the lowest byte and colourOf() turns them round:
  // blue text, QColor(0, 0, 255), is stored as 0xFF0000.
  const Expected expected[] = {
      {testing::kLeftList, QColor(0, 0, 255), QColor(0xEC, 0xEC, 0xEC)},
      {testing::kRightList, QColor(255, 0, 0), QColor(0xEC, 0xEC, 0xEC)},
      {testing::kBottomList, QColor(0, 255, 0), QColor(0, 0, 0)},
  };
  for (const Expected& e : expected) {
    auto* list = widget<QAbstractItemView>(e.unit);
    EXPECT_EQ(list->palette().color(QPalette::Text), e.text);
    EXPECT_EQ(list->palette().color(QPalette::Base), e.back);
    // The pointer over a list is really over its viewport, so it is the viewport's cursor that the
    // user sees.
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(widget(testing::kButton)->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(QtViewTest, HiddenMenuServesAsPopUpOnly) {
  QMenu* options = view->menu(testing::kMenu);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->title(), "选项");
  ASSERT_EQ(options->actions().size(), 1);
  EXPECT_EQ(options->actions()[0]->text(), "清空");
  EXPECT_TRUE(view->window()->findChildren<QMenuBar*>().isEmpty());

  // On the window's thread stateChanged() applies the model's state at once, so the action can be
  // checked without a refresh() in between.
  runtime->propertyWrite(testing::kMenuItem, QM_PROP_MENU_DISABLED, 1);
  EXPECT_FALSE(options->actions()[0]->isEnabled());
  // Triggering the disabled action must raise nothing, which leaves the count at one; enabled
  // again, the same trigger brings the second call.
  options->actions()[0]->trigger();
  EXPECT_TRUE(calls.size() == 1);  // only the start-up event
  runtime->propertyWrite(testing::kMenuItem, QM_PROP_MENU_DISABLED, 0);
  options->actions()[0]->trigger();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, testing::kClearCell);
}

TEST_F(QtViewTest, StartUpEventRunsOnceAfterTheUnitsExist) {
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].cell, testing::kStartUpCell);
  // loadWindow() raises this event after building the controls, so that the handler can already
  // work with the lists.
  EXPECT_TRUE(calls[0].listExisted);
  EXPECT_TRUE(calls[0].onMainThread);
}

TEST_F(QtViewTest, RightReleaseOverTheSourceListRaisesEventMinusFive) {
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  QTest::mouseRelease(source->viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(30, 40));
  // Neither the left button nor a right release over the other list may add a call; the two calls
  // expected are the start-up event and the first release.
  QTest::mouseRelease(source->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  QTest::mouseRelease(widget<QAbstractItemView>(testing::kRightList)->viewport(), Qt::RightButton);
  ASSERT_EQ(calls.size(), 2u);
  const Call& menu = calls[1];
  EXPECT_EQ(menu.cell, testing::kContextMenuCell);
  ASSERT_EQ(menu.args.size(), 3u);
  // The arguments are the position within the list's viewport, 30 and 40, and then 1 because Shift
  // was held.
  EXPECT_EQ(menu.args[0].low, 30u);
  EXPECT_EQ(menu.args[1].low, 40u);
  EXPECT_EQ(menu.args[2].low, 1u);
  for (const qm_cell& cell : menu.args) EXPECT_EQ(cell.tag, static_cast<uint32_t>(QM_TAG_INTEGER));
}

// The keyboard's request (the Menu key, Shift+F10) raises the same event
// over the focused list's current row.
TEST_F(QtViewTest, TheKeyboardsContextMenuRequestRaisesEventMinusFive) {
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  QTest::keyClick(source, Qt::Key_F10, Qt::ShiftModifier);
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), source->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(source, &menuKey);
  // F10 without Shift is no menu request. Three calls in all are therefore the start-up event, the
  // Shift+F10 press and the context-menu event.
  QTest::keyClick(source, Qt::Key_F10);
  ASSERT_EQ(calls.size(), 3u);
  for (std::size_t call : {1u, 2u}) {
    EXPECT_EQ(calls[call].cell, testing::kContextMenuCell);
    ASSERT_EQ(calls[call].args.size(), 3u);
  }
  EXPECT_EQ(calls[1].args[2].low, 1u) << "shift";
  EXPECT_EQ(calls[2].args[2].low, 0u);
}

// What assistive technology reads: the three lists as lists named by their
// captions, the button and the labels by their texts.
TEST_F(QtViewTest, TheAccessibilityTreeNamesTheListsByTheirCaptions) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view->window());
  ASSERT_NE(window, nullptr);
  // Several units share a role, three lists for instance, hence a multimap. namesOf() sorts the
  // names, so the checks don't depend on the order of the window's children.
  std::multimap<QAccessible::Role, QString> named;
  for (int child = 0; child < window->childCount(); ++child) {
    QAccessibleInterface* unit = window->child(child);
    named.emplace(unit->role(), unit->text(QAccessible::Name));
  }
  auto namesOf = [&](QAccessible::Role role) {
    QStringList names;
    for (auto [at, end] = named.equal_range(role); at != end; ++at) names.append(at->second);
    names.sort();
    return names;
  };
  // The third list's name lacks the leading "▼" that its caption's label still shows:
  // nameOfCaption() works on the name given to the list, not on the label's own text.
  EXPECT_EQ(namesOf(QAccessible::List), (QStringList{"Left", "Right", "保留文件"}));
  EXPECT_EQ(namesOf(QAccessible::PushButton), QStringList{"删除"});
  EXPECT_EQ(namesOf(QAccessible::StaticText), (QStringList{"Left", "Right", "▼保留文件"}));
}

TEST_F(QtViewTest, PopUpMenuOpensWhereTheListWasClicked) {
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  QTest::mouseRelease(source->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  // The release above left its global position in the view, and popUpMenu() opens the menu there.
  // On the window's thread post() runs the task immediately, so the menu is up when the command
  // returns.
  command(QM_CMD_POP_UP_MENU, {unitCell({testing::kWindow, testing::kWindowUnit, QM_TYPE_WINDOW}),
                               unitCell({testing::kWindow, testing::kMenu, QM_TYPE_MENU_ITEM}),
                               qm_cell{0, 0, 0}, qm_cell{0, 0, 0}});
  QMenu* options = view->menu(testing::kMenu);
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(options->pos(), source->viewport()->mapToGlobal(QPoint(30, 40)));
  options->hide();
}

TEST_F(QtViewTest, PopUpMenuAskedByAWorkerOpensOnTheWindowThread) {
  QMenu* options = view->menu(testing::kMenu);
  QThread* shownOn = nullptr;
  // A direct connection runs the lambda on whichever thread emits the signal, so `shownOn` records
  // the thread that really opened the menu. A queued one would always report the menu's own
  // thread.
  QObject::connect(options, &QMenu::aboutToShow, options,
                   [&] { shownOn = QThread::currentThread(); }, Qt::DirectConnection);
  std::thread worker([this] {
    command(QM_CMD_POP_UP_MENU, {unitCell({testing::kWindow, testing::kWindowUnit, QM_TYPE_WINDOW}),
                                 unitCell({testing::kWindow, testing::kMenu, QM_TYPE_MENU_ITEM}),
                                 qm_cell{0, 0, 0}, qm_cell{0, 0, 0}});
  });
  // Joining before the event loop runs is possible only because popUpMenu() queues its task
  // without waiting. If the command waited for the menu, the two threads would block each other
  // here.
  worker.join();
  QTRY_VERIFY_WITH_TIMEOUT(options->isVisible(), 2000);
  EXPECT_EQ(shownOn, QThread::currentThread());
  options->hide();
}

TEST_F(QtViewTest, ButtonClickRaisesItsEventUnlessDisabled) {
  auto* button = widget<QPushButton>(testing::kButton);
  runtime->propertyWrite(testing::kButton, QM_PROP_DISABLED, 1);
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  // The click on the disabled button adds nothing; the one call is the start-up event.
  EXPECT_EQ(calls.size(), 1u);
  runtime->propertyWrite(testing::kButton, QM_PROP_DISABLED, 0);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, testing::kButtonCell);
}

TEST_F(QtViewTest, WorkerWritesReachTheViewInBatches) {
  std::thread worker([this] {
    // While these writes go on, the window's thread sits in join() below, so its refresh timer
    // cannot fire and the model gets far ahead of the view.
    for (int i = 0; i < 1000; ++i) {
      std::string name = "file" + std::to_string(i);
      command(QM_CMD_ADD_LIST_ITEM, {list(testing::kLeftList),
                                     addressCell(QM_TAG_TEXT, name.c_str()), qm_cell{0, 0, 0}});
    }
    runtime->propertyWrite(testing::kButton, QM_PROP_DISABLED, 1);
    runtime->propertyWrite(testing::kLeftList, QM_PROP_LIST_CURRENT, 999);
    char caption[] = "Quillmark - 1000";
    runtime->propertyWrite(testing::kWindowUnit, QM_PROP_WINDOW_CAPTION,
                           reinterpret_cast<uintptr_t>(caption));
  });
  worker.join();
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  EXPECT_EQ(source->model()->rowCount(), 0);  // nothing shown before the refresh
  // The wait runs the event loop, and the first tick of the 50 ms timer brings the rows over in
  // one step.
  QTRY_COMPARE_WITH_TIMEOUT(source->model()->rowCount(), 1000, 2000);
  EXPECT_EQ(source->model()->index(999, 0).data().toString(), "file999");
  // refresh() lets the lists grow before it applies current items. In the other order row 999
  // would not exist yet and applyCurrentItems() would put it off to a later tick.
  EXPECT_EQ(source->currentIndex().row(), 999);
  EXPECT_FALSE(widget(testing::kButton)->isEnabled());
  EXPECT_EQ(view->window()->windowTitle(), "Quillmark - 1000");

  command(QM_CMD_CLEAR_LIST, {list(testing::kLeftList)});
  // A cleared list shows its old row count until refresh() compares versions; calling it directly
  // saves waiting for the timer.
  view->refresh();
  EXPECT_EQ(source->model()->rowCount(), 0);
}

TEST_F(QtViewTest, ProgramWritesLeaveTheUsersSelectionAlone) {
  for (const char* name : {"a", "b", "c", "d"})
    command(QM_CMD_ADD_LIST_ITEM,
            {list(testing::kRightList), addressCell(QM_TAG_TEXT, name), qm_cell{0, 0, 0}});
  runtime->propertyWrite(testing::kRightList, QM_PROP_LIST_CURRENT, 3);
  view->refresh();
  auto* deleteList = widget<QAbstractItemView>(testing::kRightList);
  EXPECT_EQ(deleteList->currentIndex().row(), 3);
  // Stands for the user picking row 1 after the program chose row 3.
  deleteList->setCurrentIndex(deleteList->model()->index(1, 0));
  char caption[] = "Quillmark - 4";
  runtime->propertyWrite(testing::kWindowUnit, QM_PROP_WINDOW_CAPTION,
                         reinterpret_cast<uintptr_t>(caption));
  // The new caption gives this refresh something to apply. applyCurrentItems() compares the
  // model's value with the value it last applied, 3, and not with the view's row, so it leaves row
  // 1 selected.
  view->refresh();
  EXPECT_EQ(deleteList->currentIndex().row(), 1);
}

TEST_F(QtViewTest, MessageBoxFromAWorkerIsShownByTheWindowThread) {
  // Atomic because the worker sets it while the window's thread polls it. `answer` can stay plain,
  // as it is read only after join().
  std::atomic<bool> answered{false};
  uint64_t answer = 99;
  QString shownText, shownTitle;
  // Starts as true so that the check below fails if the timer never gets to see a box.
  bool answeredWhileShown = true;
  bool shownByWindowThread = false;
  // The box runs its own event loop; the answer comes from a timer inside it.
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer also ticks before the box is up, when there is nothing to click yet.
    if (box == nullptr) return;
    shownText = box->text();
    shownTitle = box->windowTitle();
    // Still false at this point only if the worker is held inside the command until the box
    // closes.
    answeredWhileShown = answered;
    shownByWindowThread = box->thread() == QThread::currentThread();
    box->button(QMessageBox::Cancel)->click();
  });
  clicker.start(10);
  std::thread worker([&] {
    const char text[] = "\xB4\xA6\xC0\xED\xCD\xEA\xB1\xCF\xA3\xA1";  // 处理完毕！
    const char title[] = "\xCC\xE1\xCA\xBE";                         // 提示
    // The 1 asks for a box with a Cancel button, which the timer needs for its click. The texts go
    // in as GB18030 and are compared below in the form the box shows.
    answer = command(QM_CMD_MESSAGE_BOX, {addressCell(QM_TAG_TEXT, text), integerCell(1),
                                          addressCell(QM_TAG_TEXT, title), qm_cell{0, 0, 0}});
    answered = true;
  });
  // The event loop has to run before the join: the box opens on this thread while the worker waits
  // for its answer, so joining first would hang both.
  QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
  worker.join();
  EXPECT_FALSE(answeredWhileShown);
  EXPECT_TRUE(shownByWindowThread);
  EXPECT_EQ(shownText, "处理完毕！");
  EXPECT_EQ(shownTitle, "提示");
  EXPECT_EQ(answer, static_cast<uint64_t>(QM_ANSWER_CANCEL));
}

TEST_F(QtViewTest, AlertReachesTheViewOnTheCallersThread) {
  std::thread::id heardOn;
  // ObservedView hears the alert on the calling thread; QtView::alert() then posts only the beep
  // to the window's thread.
  observedView->onAlert([&] { heardOn = std::this_thread::get_id(); });
  std::thread worker([this] { command(QM_CMD_ALERT, {}); });
  worker.join();
  EXPECT_EQ(observedView->alertCount(), 1);
  // A default-constructed id belongs to no thread, so this shows that the callback ran at all; the
  // next check shows that it was not on the main thread.
  EXPECT_NE(heardOn, std::thread::id());
  EXPECT_NE(heardOn, mainThread);
  QCoreApplication::processEvents();  // the beep itself, on the window's thread
}

// The drop target: the start-up handler's registration, done by hand.
class DropTest : public QtViewTest {
 protected:
  void registerSourceList() {
    // The handle is 64 bits wide and travels in one cell as two halves, the low 32 bits first:
    // 0x100000002 would be passed as 2 and 1.
    uint64_t handle = command(QM_CMD_CONTROL_HANDLE, {list(testing::kLeftList)});
    const qm_cell cells[2] = {unitCell({testing::kWindow, testing::kDropObject, QM_TYPE_DROP_OBJECT}),
                              qm_cell{static_cast<uint32_t>(handle),
                                      static_cast<uint32_t>(handle >> 32), QM_TAG_INTEGER}};
    EXPECT_EQ(runtime->libraryCommand(testing::kDropLibrary, QM_EDROP_REGISTER, 2, cells), 1u);
  }
  // Delivers a drag-and-drop of `urls` onto `target` as the window system would.
  static bool drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A target that refuses the drag gets no drop, so a refusal at this stage already counts as a
    // failed delivery.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  }
};

TEST_F(DropTest, AFolderDroppedOnTheRegisteredListRaisesEventThree) {
  registerSourceList();
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  EXPECT_TRUE(drop(source->viewport(), {QUrl::fromLocalFile("/home/u/文件/History"),
                                        QUrl::fromLocalFile("/home/u/other")}));
  // Two folders were dropped but only one event follows, and it carries the first path alone.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, testing::kDropCell);
  // The first path, in GB18030.
  EXPECT_EQ(calls[1].text, "/home/u/\xCE\xC4\xBC\xFE/History");
}

TEST_F(DropTest, DropsElsewhereRaiseNothing) {
  registerSourceList();
  // Two refusals for different reasons: this list was never registered as a target, and the second
  // drop goes to the registered list but holds a web address instead of a local file.
  EXPECT_FALSE(drop(widget<QAbstractItemView>(testing::kRightList)->viewport(),
                    {QUrl::fromLocalFile("/home/u/History")}));
  EXPECT_FALSE(drop(widget<QAbstractItemView>(testing::kLeftList)->viewport(),
                    {QUrl("https://example.org/History")}));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DropTest, NothingIsRaisedBeforeRegistration) {
  // The list and the kind of folder are those of the successful drop; only registerSourceList() is
  // left out, so registration is what makes the list accept.
  EXPECT_FALSE(drop(widget<QAbstractItemView>(testing::kLeftList)->viewport(),
                    {QUrl::fromLocalFile("/home/u/History")}));
  EXPECT_EQ(calls.size(), 1u);
}

// Every file item shows its folder in full as its tool tip (with its size
// when the file is there, item_folder_text_test); the item's text stays its
// bare name.
TEST_F(DropTest, FileItemsShowTheirFolderInFullAsTheirToolTip) {
  registerSourceList();
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  ASSERT_TRUE(drop(source->viewport(), {QUrl::fromLocalFile("/home/u/文件/History")}));
  const std::string history = "/home/u/\xCE\xC4\xBC\xFE/History/";
  struct Item {
    uint32_t list;
    std::string name;
    std::string folder;  // empty: no data, as a read-out line
    QString toolTip;
  };
  const Item items[] = {
      {testing::kLeftList, "p.~(1).d", history, "/home/u/文件/History"},
      {testing::kLeftList, "p.~(1).d", history + "a/", "/home/u/文件/History/a"},
      {testing::kLeftList, "p.~(2).d", history + "b/\xCE\xC4\xBC\xFE/", "/home/u/文件/History/b/文件"},
      {testing::kLeftList, "total:1M", "", ""},
      {testing::kBottomList, "p.~(2).d", history + "b/\xCE\xC4\xBC\xFE/", "/home/u/文件/History/b/文件"},
      {testing::kRightList, "p.~(1).d", history + "a/", "/home/u/文件/History/a"},
      {testing::kRightList, "q", "/elsewhere/History/", "/elsewhere/History"},
  };
  for (const Item& item : items) {
    command(QM_CMD_ADD_LIST_ITEM, {list(item.list), addressCell(QM_TAG_TEXT, item.name.c_str()),
                                   qm_cell{0, 0, 0}});
    // Such an item never gets data, so the model returns an invalid QVariant as its tool tip,
    // which toString() reads as empty.
    if (item.folder.empty()) continue;
    // Items are appended, so the one just added has the highest index: with three items in the
    // list, `last` is 2.
    const int32_t last = static_cast<int32_t>(runtime->model().itemCount(item.list)) - 1;
    command(QM_CMD_SET_LIST_ITEM_DATA, {list(item.list), integerCell(last),
                                        addressCell(QM_TAG_TEXT, item.folder.c_str())});
  }
  view->refresh();
  std::map<uint32_t, int> rows;
  for (const Item& item : items) {
    QAbstractItemModel* model = widget<QAbstractItemView>(item.list)->model();
    // Each list counts its own rows, starting from the map's default of 0. The fifth entry of
    // `items`, for instance, is row 0 of the bottom list.
    const QModelIndex index = model->index(rows[item.list]++, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromStdString(item.name));
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), item.toolTip) << item.folder;
  }
}

}  // namespace
}  // namespace qm::kernel
