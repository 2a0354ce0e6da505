/*
 * Works the Qt view through synthetic mouse, key, drag and accessibility requests and checks what
 * its widgets then show. QtDriver translates the toolkit-neutral contract tests, instantiated at
 * the end, into Qt calls; the two fixtures add cases that exist only in Qt. A test acts through a
 * widget or a program command and reads the result from the widget or from the shared record
 * `calls`. That record already holds one entry when a test body starts, so the first event a test
 * raises is found at index 1.
 */
#include "kernel/view/qt/qt_view.h"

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
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <map>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "kernel/testing/window_view_test.h"

namespace qm::kernel {
namespace {

using testing::TestCode;

using testing::Call;
using testing::calls;
using testing::mainThread;

// Resolves the link Linux keeps to the running program, so the result does not depend on the
// directory the tests are started from.
std::string executableFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// One application for the whole test program, never destroyed: Qt's own
// objects must not outlive it at exit.
void application() {
  // Static because QApplication takes argc by reference and keeps using both it and argv for as
  // long as it exists; locals would dangle once this function returns.
  static int argc = 1;
  static char name[] = "qt_view_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// The Qt view worked as a user works it (testing/window_view_test.h).
class QtDriver {
 public:
  using ViewType = QtView;

  static std::string supportFolder() { return executableFolder(); }
  static bool windowsRequired() { return true; }
  // The application has to come first, since the view builds on it. The caller owns the view and
  // the driver keeps a plain pointer, so the driver's other methods may be called only while that
  // view lives.
  std::unique_ptr<QtView> make(Runtime& runtime) {
    application();
    auto view = std::make_unique<QtView>(runtime);
    view_ = view.get();
    return view;
  }
  // Handles what is pending now and returns; it does not wait for timers that are due later. Use
  // pumpUntil for those.
  void settle() { QCoreApplication::processEvents(); }
  // Keeps the event loop running while it waits, so timers and posted tasks go on working. Gives
  // up after 20000 ms and then returns false.
  bool pumpUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

  // The cast is unchecked, so W must match the widget really built for the unit. Callers that are
  // unsure ask for a plain QWidget and use qobject_cast.
  template <class W = QWidget>
  W* widget(uint32_t unit) {
    return static_cast<W*>(view_->unitWidget(unit));
  }
  std::string caption() { return view_->window()->windowTitle().toStdString(); }
  testing::Size clientSize() { return {view_->window()->width(), view_->window()->height()}; }
  bool windowVisible() { return view_->window()->isVisible(); }
  // The position is relative to the control's parent, which is why the last field tells whether
  // that parent is the window itself. Visibility also needs the parents to be shown: a control in
  // a hidden window counts as invisible.
  std::optional<testing::Placement> placement(uint32_t unit) {
    QWidget* control = widget(unit);
    if (control == nullptr) return std::nullopt;
    const QRect place = control->geometry();
    return testing::Placement{place.left(),         place.top(),
                              place.width(),        place.height(),
                              control->isVisible(), control->parentWidget() == view_->window()};
  }
  // What is not a label is taken to be a push button, so only those two kinds of unit may be asked
  // for.
  std::string text(uint32_t unit) {
    if (auto* label = qobject_cast<QLabel*>(widget(unit))) return label->text().toStdString();
    return widget<QPushButton>(unit)->text().toStdString();
  }
  bool enabled(uint32_t button) { return widget(button)->isEnabled(); }
  testing::Colour textColour(uint32_t list) { return colourIn(list, QPalette::Text); }
  testing::Colour backColour(uint32_t list) { return colourIn(list, QPalette::Base); }
  // A list's rows lie on its viewport, a child widget with its own cursor, so for a list that is
  // the widget to ask.
  bool handCursor(uint32_t unit) {
    auto* list = qobject_cast<QAbstractItemView*>(widget(unit));
    QWidget* under = list != nullptr ? list->viewport() : widget(unit);
    return under->cursor().shape() == Qt::PointingHandCursor;
  }
  void click(uint32_t button) { QTest::mouseClick(widget(button), Qt::LeftButton); }
  // Sends a release without a press before it. The position is in viewport coordinates, the same
  // ones the list reports to its handler.
  void release(uint32_t list, testing::MouseButton button, int x, int y, bool shift) {
    QTest::mouseRelease(widget<QAbstractItemView>(list)->viewport(),
                        button == testing::MouseButton::Right ? Qt::RightButton : Qt::LeftButton,
                        shift ? Qt::ShiftModifier : Qt::NoModifier, QPoint(x, y));
  }
  std::size_t rows(uint32_t list) {
    return static_cast<std::size_t>(widget<QAbstractItemView>(list)->model()->rowCount());
  }
  std::string rowText(uint32_t list, std::size_t row) {
    QAbstractItemModel* model = widget<QAbstractItemView>(list)->model();
    return model->index(static_cast<int>(row), 0).data().toString().toStdString();
  }
  // An invalid index has row -1, so that is the answer when the list has no current row.
  int currentRow(uint32_t list) { return widget<QAbstractItemView>(list)->currentIndex().row(); }
  void selectRow(uint32_t list, int row) {
    auto* shown = widget<QAbstractItemView>(list);
    shown->setCurrentIndex(shown->model()->index(row, 0));
  }
  bool hasMenuBar() { return !view_->window()->findChildren<QMenuBar*>().isEmpty(); }
  std::vector<std::string> menuItems(uint32_t menu) {
    std::vector<std::string> texts;
    for (QAction* action : view_->menu(menu)->actions())
      texts.push_back(action->text().toStdString());
    return texts;
  }
  // The item number goes unused here and in choose: the menu's single item answers for whichever
  // number is passed.
  bool menuItemEnabled(uint32_t) { return onlyItem()->isEnabled(); }
  void choose(uint32_t) { onlyItem()->trigger(); }
  // Must be called before the box is opened, because opening it blocks the caller until it is
  // answered. The box has to offer a Cancel button.
  void cancelNextBox(std::function<void(const testing::ShownBox&)> seen) {
    // The box runs its own event loop; the answer comes from a timer inside it.
    boxTimer_ = std::make_unique<QTimer>();
    QObject::connect(boxTimer_.get(), &QTimer::timeout, [this, seen = std::move(seen)] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Until the box is up there is no active modal widget, or one of another kind; the tick then
      // does nothing and the next one looks again.
      if (box == nullptr || box->thread() != QThread::currentThread()) return;
      // Stopped before the answer is given, so that one call answers one box. A later box needs a
      // call of its own.
      boxTimer_->stop();
      // The texts are read before the click, which ends the box.
      seen({box->windowTitle().toStdString(), box->text().toStdString()});
      box->button(QMessageBox::Cancel)->click();
    });
    boxTimer_->start(10);
  }

 private:
  // Reads the palette the widget was given, not painted pixels, and drops the alpha value.
  testing::Colour colourIn(uint32_t list, QPalette::ColorRole role) {
    const QColor colour = widget<QAbstractItemView>(list)->palette().color(role);
    return {colour.red(), colour.green(), colour.blue()};
  }
  // The test window's pop-up menu holds one item.
  QAction* onlyItem() { return view_->menu(testing::kMenu)->actions().at(0); }

  QtView* view_ = nullptr;
  // A member, so that the timer outlives cancelNextBox and can fire inside the box's loop. A
  // second call replaces the first timer and with it the connection.
  std::unique_ptr<QTimer> boxTimer_;
};

class QtViewTest : public testing::WindowViewTest<QtDriver> {
 protected:
  template <class W = QWidget>
  W* widget(uint32_t unit) {
    return driver.widget<W>(unit);
  }
};

// What only Qt's window has to show: a size the user cannot change, a
// label without a background of its own, and the pop-up menu's title.
TEST_F(QtViewTest, TheWindowsSizeIsFixedAndItsLabelsAreTransparent) {
  // Equal minimum and maximum sizes are what leave no room for resizing, so both are checked.
  EXPECT_EQ(view->window()->minimumSize(), QSize(678, 515));
  EXPECT_EQ(view->window()->maximumSize(), QSize(678, 515));
  auto* keep = qobject_cast<QLabel*>(widget(testing::kBottomLabel));
  ASSERT_NE(keep, nullptr);
  EXPECT_FALSE(keep->autoFillBackground());
  EXPECT_EQ(view->menu(testing::kMenu)->title(), "选项");
}

// The keyboard's request (the Menu key, Shift+F10) raises the same event
// over the focused list's current row.
TEST_F(QtViewTest, TheKeyboardsContextMenuRequestRaisesEventMinusFive) {
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  // Sent to the list itself, not its viewport: key events go to the widget that has the focus.
  QTest::keyClick(source, Qt::Key_F10, Qt::ShiftModifier);
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            source->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(source, &menuKey);
  // F10 without Shift must raise nothing. The count of 3 is the one entry from the start plus the
  // two requests above.
  QTest::keyClick(source, Qt::Key_F10);
  ASSERT_EQ(calls.size(), 3u);
  for (std::size_t call : {1u, 2u}) {
    EXPECT_EQ(calls[call].cell, testing::kContextMenuCell);
    ASSERT_EQ(calls[call].args.size(), 3u);
  }
  // The third argument is the modifier state, with Shift as 1: Shift+F10 gives 1, and the Menu
  // key's request, made without modifiers, gives 0.
  EXPECT_EQ(calls[1].args[2].low, 1u) << "shift";
  EXPECT_EQ(calls[2].args[2].low, 0u);
}

// What assistive technology reads: the three lists as lists named by their
// captions, the button and the labels by their texts.
TEST_F(QtViewTest, TheAccessibilityTreeNamesTheListsByTheirCaptions) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view->window());
  ASSERT_NE(window, nullptr);
  // A multimap, because several children share a role: three lists, for example.
  std::multimap<QAccessible::Role, QString> named;
  for (int child = 0; child < window->childCount(); ++child) {
    QAccessibleInterface* unit = window->child(child);
    named.emplace(unit->role(), unit->text(QAccessible::Name));
  }
  auto namesOf = [&](QAccessible::Role role) {
    QStringList names;
    for (auto [at, end] = named.equal_range(role); at != end; ++at) names.append(at->second);
    // Sorted so that the order of the window's children does not matter. The expected names below
    // must therefore be written in sorted order.
    names.sort();
    return names;
  };
  // The third list's name lacks the mark its caption starts with, while the label further down
  // keeps it.
  EXPECT_EQ(namesOf(QAccessible::List), (QStringList{"Left", "Right", "保留文件"}));
  EXPECT_EQ(namesOf(QAccessible::PushButton), QStringList{"删除"});
  EXPECT_EQ(namesOf(QAccessible::StaticText), (QStringList{"Left", "Right", "▼保留文件"}));
}

TEST_F(QtViewTest, PopUpMenuOpensWhereTheListWasClicked) {
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  // The release is what records the screen position at which the menu is expected to open. The
  // point is in viewport coordinates, hence the mapping in the check below.
  QTest::mouseRelease(source->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  command(QM_CMD_POP_UP_MENU, {unitCell({testing::kWindow, testing::kWindowUnit, QM_TYPE_WINDOW}),
                               unitCell({testing::kWindow, testing::kMenu, QM_TYPE_MENU_ITEM}),
                               qm_cell{0, 0, 0}, qm_cell{0, 0, 0}});
  QMenu* options = view->menu(testing::kMenu);
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(options->pos(), source->viewport()->mapToGlobal(QPoint(30, 40)));
  // An open pop-up menu holds on to mouse and keyboard input, so it is closed before the test
  // ends.
  options->hide();
}

TEST_F(QtViewTest, PopUpMenuAskedByAWorkerOpensOnTheWindowThread) {
  QMenu* options = view->menu(testing::kMenu);
  QThread* shownOn = nullptr;
  // A direct connection runs the lambda on the thread that emits the signal. A queued one would
  // run it on the window's thread and so hide a menu shown from the worker.
  QObject::connect(
      options, &QMenu::aboutToShow, options, [&] { shownOn = QThread::currentThread(); },
      Qt::DirectConnection);
  std::thread worker([this] {
    command(QM_CMD_POP_UP_MENU, {unitCell({testing::kWindow, testing::kWindowUnit, QM_TYPE_WINDOW}),
                                 unitCell({testing::kWindow, testing::kMenu, QM_TYPE_MENU_ITEM}),
                                 qm_cell{0, 0, 0}, qm_cell{0, 0, 0}});
  });
  // While this thread waits here no events are handled, so the command has to return without
  // waiting for the window's thread; otherwise both would wait for each other.
  worker.join();
  // Runs the event loop, which lets the opening handed over by the worker take place.
  QTRY_VERIFY_WITH_TIMEOUT(options->isVisible(), 2000);
  EXPECT_EQ(shownOn, QThread::currentThread());
  options->hide();
}

// The drop target: the start-up handler's registration, done by hand.
class DropTest : public QtViewTest {
 protected:
  // The 64-bit handle travels in one cell as two halves, low half first: 0x7f0012345678 becomes
  // 0x12345678 and 0x7f00. Registering adds nothing to `calls`.
  void registerSourceList() {
    uint64_t handle = command(QM_CMD_CONTROL_HANDLE, {list(testing::kLeftList)});
    const qm_cell cells[2] = {
        unitCell({testing::kWindow, testing::kDropObject, QM_TYPE_DROP_OBJECT}),
        qm_cell{static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32),
                QM_TAG_INTEGER}};
    EXPECT_EQ(runtime->libraryCommand(testing::kDropLibrary, QM_EDROP_REGISTER, 2, cells), 1u);
  }
  // Delivers a drag-and-drop of `urls` onto `target` as the window system would.
  static bool drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A target that refuses the drag's entry is never sent the drop, so false means refused at
    // either step.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  }
};

TEST_F(DropTest, AFolderDroppedOnTheRegisteredListRaisesEventThree) {
  registerSourceList();
  auto* source = widget<QAbstractItemView>(testing::kLeftList);
  // Two folders are dropped at once, but one event is expected, carrying the first.
  EXPECT_TRUE(drop(source->viewport(), {QUrl::fromLocalFile("/home/u/文件/History"),
                                        QUrl::fromLocalFile("/home/u/other")}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, testing::kDropCell);
  // The first path, in GB18030.
  EXPECT_EQ(calls[1].text, "/home/u/\xCE\xC4\xBC\xFE/History");
}

TEST_F(DropTest, DropsElsewhereRaiseNothing) {
  registerSourceList();
  EXPECT_FALSE(drop(widget<QAbstractItemView>(testing::kRightList)->viewport(),
                    {QUrl::fromLocalFile("/home/u/History")}));
  // The registered list also refuses a URL that names no local file.
  EXPECT_FALSE(drop(widget<QAbstractItemView>(testing::kLeftList)->viewport(),
                    {QUrl("https://example.org/History")}));
  EXPECT_EQ(calls.size(), 1u);
}

// The same drop as on the registered list, so that only the missing registration can account for
// the refusal.
TEST_F(DropTest, NothingIsRaisedBeforeRegistration) {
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
  // The left list holds the same name twice with different folders, so a tool tip looked up by
  // name instead of by row would fail. Folders go in as GB18030 with a closing slash and are
  // expected back as Unicode without it.
  const Item items[] = {
      {testing::kLeftList, "p.~(1).d", history, "/home/u/文件/History"},
      {testing::kLeftList, "p.~(1).d", history + "a/", "/home/u/文件/History/a"},
      {testing::kLeftList, "p.~(2).d", history + "b/\xCE\xC4\xBC\xFE/",
       "/home/u/文件/History/b/文件"},
      {testing::kLeftList, "total:1M", "", ""},
      {testing::kBottomList, "p.~(2).d", history + "b/\xCE\xC4\xBC\xFE/",
       "/home/u/文件/History/b/文件"},
      {testing::kRightList, "p.~(1).d", history + "a/", "/home/u/文件/History/a"},
      {testing::kRightList, "q", "/elsewhere/History/", "/elsewhere/History"},
  };
  for (const Item& item : items) {
    command(QM_CMD_ADD_LIST_ITEM,
            {list(item.list), addressCell(QM_TAG_TEXT, item.name.c_str()), qm_cell{0, 0, 0}});
    if (item.folder.empty()) continue;
    // The item just added is the last one: with three items in the list its index is 2.
    const int32_t last = static_cast<int32_t>(runtime->model().itemCount(item.list)) - 1;
    command(QM_CMD_SET_LIST_ITEM_DATA,
            {list(item.list), integerCell(last), addressCell(QM_TAG_TEXT, item.folder.c_str())});
  }
  // Brings the rows into the widgets now instead of waiting for the refresh timer.
  view->refresh();
  std::map<uint32_t, int> rows;
  for (const Item& item : items) {
    QAbstractItemModel* model = widget<QAbstractItemView>(item.list)->model();
    // The map starts each list at row 0 and counts up separately, so the left list's items are
    // checked at rows 0 to 3 and the right list's at 0 and 1, in the order they were added.
    const QModelIndex index = model->index(rows[item.list]++, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromStdString(item.name));
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), item.toolTip) << item.folder;
  }
}

}  // namespace
}  // namespace qm::kernel

namespace qm::kernel::testing {
// Placed in the suite's own namespace because the macro refers to names generated there without
// qualifying them.
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WindowViewContract, QtDriver);
}  // namespace qm::kernel::testing
