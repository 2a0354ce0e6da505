// What the tests of the two window views share: the fixture, a run of the
// test window with the support modules and the view under test, wrapped in
// an observed view and loaded; and the contract every window view keeps,
// one suite of tests run against each view through a small driver.
//
// A driver knows how its system's controls are read and worked as a user
// works them:
//
//   struct Driver {
//     using ViewType = ...;  // the view, a WindowView
//     static std::string supportFolder();  // where the support modules are
//     // The view over `runtime`, or null when no window can be made here;
//     // windowsRequired(): then that fails the test instead of skipping it.
//     std::unique_ptr<ViewType> make(Runtime& runtime);
//     static bool windowsRequired();
//     void settle();                  // serves what the window's thread has left
//     bool pumpUntil(std::function<bool()> done);  // serves it until done, or 20 s
//     std::string caption();          // the window's, UTF-8
//     Size clientSize();
//     bool windowVisible();
//     std::optional<Placement> placement(uint32_t unit);  // nothing: no control
//     std::string text(uint32_t unit);  // a button's or a label's
//     bool enabled(uint32_t button);
//     Colour textColour(uint32_t list), backColour(uint32_t list);  // as painted
//     bool handCursor(uint32_t unit);  // what the pointer shows over it
//     void click(uint32_t button);     // also when it is disabled
//     void release(uint32_t list, MouseButton button, int x, int y, bool shift);
//     std::size_t rows(uint32_t list);
//     std::string rowText(uint32_t list, std::size_t row);
//     int currentRow(uint32_t list);   // -1 for none
//     void selectRow(uint32_t list, int row);
//     bool hasMenuBar();
//     std::vector<std::string> menuItems(uint32_t menu);
//     bool menuItemEnabled(uint32_t menuItem);
//     void choose(uint32_t menuItem);  // also when it is disabled
//     // The next message box the window's thread shows goes to `seen` and
//     // is answered Cancel.
//     void cancelNextBox(std::function<void(const ShownBox&)> seen);
//   };
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/cells.h"
#include "kernel/core/runtime.h"
#include "kernel/core/support_loader.h"
#include "kernel/testing/observed_view.h"
#include "kernel/testing/recorded_events.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel::testing {

struct Size {
  int width = 0;
  int height = 0;
};

// Where a control stands in the window's client area, and whether it shows.
struct Placement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = false;
  bool inWindow = false;  // a child of the main window
};

enum class MouseButton { Left, Right };

struct Colour {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Colour&) const = default;
};

// A message box as the user saw it, texts in UTF-8.
struct ShownBox {
  std::string title;
  std::string text;
};

template <class Driver>
class WindowViewTest : public ::testing::Test {
 protected:
  using ViewType = typename Driver::ViewType;

  void SetUp() override {
    recordEvents(code);
    runtime = std::make_unique<Runtime>(testProgram(code));
    auto modules = loadSupportLibraries(Driver::supportFolder(), runtime->program().libraries,
                                        Runtime::services());
    ASSERT_TRUE(modules) << modules.error().message;
    runtime->setSupportModules(std::move(*modules));
    std::unique_ptr<ViewType> made = driver.make(*runtime);
    if (made == nullptr) {
      // A run that set a display aside for these tests must get its windows:
      // a skip there would hide every failure below.
      ASSERT_FALSE(Driver::windowsRequired())
          << "no window could be made on the display set aside for the window tests";
      GTEST_SKIP() << "no desktop to show a window on";
    }
    view = made.get();
    auto observed = std::make_unique<ObservedView>(std::move(made));
    observedView = observed.get();
    runtime->setView(std::move(observed));
    beforeTheWindowLoads();
    view->loadWindow();
  }
  // What the program does before it loads its window.
  virtual void beforeTheWindowLoads() {}
  void TearDown() override {
    runtime.reset();
    driver.settle();
  }

  uint64_t command(uint32_t offset, std::vector<qm_cell> cells) {
    return runtime->kernelCommand(offset,
                                  Arguments(static_cast<uint32_t>(cells.size()), cells.data()));
  }
  static qm_cell list(uint32_t unit) { return unitCell({kWindow, unit, QM_TYPE_LIST_BOX}); }
  void addItems(uint32_t unit, std::initializer_list<const char*> names) {
    for (const char* name : names)
      command(QM_CMD_ADD_LIST_ITEM, {list(unit), addressCell(QM_TAG_TEXT, name), qm_cell{0, 0, 0}});
  }
  void setCaption(const char* caption) {
    runtime->propertyWrite(kWindowUnit, QM_PROP_WINDOW_CAPTION,
                           reinterpret_cast<uintptr_t>(caption));
  }

  TestCode code;
  std::unique_ptr<Runtime> runtime;
  ViewType* view = nullptr;
  ObservedView* observedView = nullptr;
  Driver driver;
};

template <class Driver>
class WindowViewContract : public WindowViewTest<Driver> {};

TYPED_TEST_SUITE_P(WindowViewContract);

TYPED_TEST_P(WindowViewContract, WindowShowsEveryUnitAtItsStoredRectangle) {
  auto& user = this->driver;
  EXPECT_EQ(user.caption(), "Test window");
  EXPECT_EQ(user.clientSize().width, 678);
  EXPECT_EQ(user.clientSize().height, 515);
  EXPECT_TRUE(user.windowVisible());
  for (const UnitDescription& unit : this->runtime->program().window.units) {
    if (unit.id == kWindowUnit || unit.id == kDropObject || isKernelType(unit.type, kKindMenuItem))
      continue;
    SCOPED_TRACE(unit.id);
    const std::optional<Placement> placed = user.placement(unit.id);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->left, unit.rect.left);
    EXPECT_EQ(placed->top, unit.rect.top);
    EXPECT_EQ(placed->width, unit.rect.width);
    EXPECT_EQ(placed->height, unit.rect.height);
    EXPECT_TRUE(placed->visible);
    EXPECT_TRUE(placed->inWindow);
  }
  EXPECT_FALSE(user.placement(kDropObject)) << "the drop object has no control";
  EXPECT_EQ(user.text(kBottomLabel), "▼保留文件");
  EXPECT_EQ(user.text(kButton), "删除");
}

TYPED_TEST_P(WindowViewContract, ListsHaveTheirColoursAndTheHandCursor) {
  auto& user = this->driver;
  struct Expected {
    uint32_t unit;
    Colour text;
    Colour back;
  };
  const Expected expected[] = {
      {kLeftList, {0, 0, 255}, {0xEC, 0xEC, 0xEC}},
      {kRightList, {255, 0, 0}, {0xEC, 0xEC, 0xEC}},
      {kBottomList, {0, 255, 0}, {0, 0, 0}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.unit);
    EXPECT_EQ(user.textColour(e.unit), e.text);
    EXPECT_EQ(user.backColour(e.unit), e.back);
    EXPECT_TRUE(user.handCursor(e.unit));
  }
  EXPECT_FALSE(user.handCursor(kButton));
}

TYPED_TEST_P(WindowViewContract, HiddenMenuServesAsPopUpOnly) {
  auto& user = this->driver;
  EXPECT_FALSE(user.hasMenuBar());
  EXPECT_EQ(user.menuItems(kMenu), std::vector<std::string>{"清空"});
  this->runtime->propertyWrite(kMenuItem, QM_PROP_MENU_DISABLED, 1);
  EXPECT_FALSE(user.menuItemEnabled(kMenuItem));
  user.choose(kMenuItem);
  EXPECT_EQ(calls.size(), 1u);  // only the start-up event
  this->runtime->propertyWrite(kMenuItem, QM_PROP_MENU_DISABLED, 0);
  EXPECT_TRUE(user.menuItemEnabled(kMenuItem));
  user.choose(kMenuItem);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, kClearCell);
}

TYPED_TEST_P(WindowViewContract, StartUpEventRunsOnceAfterTheUnitsExist) {
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].cell, kStartUpCell);
  EXPECT_TRUE(calls[0].listExisted);
  EXPECT_TRUE(calls[0].onMainThread);
}

TYPED_TEST_P(WindowViewContract, RightReleaseOverTheSourceListRaisesItsEvent) {
  auto& user = this->driver;
  user.release(kLeftList, MouseButton::Right, 30, 40, true);
  user.release(kLeftList, MouseButton::Left, 30, 40, false);
  user.release(kRightList, MouseButton::Right, 30, 40, false);
  ASSERT_EQ(calls.size(), 2u);
  const Call& menu = calls[1];
  EXPECT_EQ(menu.cell, kContextMenuCell);
  ASSERT_EQ(menu.args.size(), 3u);
  EXPECT_EQ(menu.args[0].low, 30u);
  EXPECT_EQ(menu.args[1].low, 40u);
  EXPECT_EQ(menu.args[2].low, 1u);
  for (const qm_cell& cell : menu.args) EXPECT_EQ(cell.tag, static_cast<uint32_t>(QM_TAG_INTEGER));
}

TYPED_TEST_P(WindowViewContract, ButtonClickRaisesItsEventUnlessDisabled) {
  auto& user = this->driver;
  this->runtime->propertyWrite(kButton, QM_PROP_DISABLED, 1);
  EXPECT_FALSE(user.enabled(kButton));
  user.click(kButton);
  EXPECT_EQ(calls.size(), 1u);
  this->runtime->propertyWrite(kButton, QM_PROP_DISABLED, 0);
  EXPECT_TRUE(user.enabled(kButton));
  user.click(kButton);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, kButtonCell);
}

TYPED_TEST_P(WindowViewContract, WorkerWritesReachTheViewInBatches) {
  auto& user = this->driver;
  std::thread worker([this] {
    for (int i = 0; i < 1000; ++i) {
      std::string name = "file" + std::to_string(i);
      this->command(
          QM_CMD_ADD_LIST_ITEM,
          {this->list(kLeftList), addressCell(QM_TAG_TEXT, name.c_str()), qm_cell{0, 0, 0}});
    }
    this->runtime->propertyWrite(kButton, QM_PROP_DISABLED, 1);
    this->runtime->propertyWrite(kLeftList, QM_PROP_LIST_CURRENT, 999);
    this->setCaption("Quillmark - 1000");
  });
  worker.join();
  EXPECT_EQ(user.rows(kLeftList), 0u);  // nothing shown before the refresh
  EXPECT_TRUE(user.pumpUntil([&] { return user.rows(kLeftList) == 1000; }));
  EXPECT_EQ(user.rowText(kLeftList, 999), "file999");
  EXPECT_EQ(user.currentRow(kLeftList), 999);
  EXPECT_FALSE(user.enabled(kButton));
  EXPECT_EQ(user.caption(), "Quillmark - 1000");

  this->command(QM_CMD_CLEAR_LIST, {this->list(kLeftList)});
  this->view->refresh();
  EXPECT_EQ(user.rows(kLeftList), 0u);
}

TYPED_TEST_P(WindowViewContract, ProgramWritesLeaveTheUsersSelectionAlone) {
  auto& user = this->driver;
  this->addItems(kRightList, {"a", "b", "c", "d"});
  this->runtime->propertyWrite(kRightList, QM_PROP_LIST_CURRENT, 3);
  this->view->refresh();
  EXPECT_EQ(user.currentRow(kRightList), 3);
  user.selectRow(kRightList, 1);
  this->setCaption("Quillmark - 4");
  this->view->refresh();
  EXPECT_EQ(user.currentRow(kRightList), 1);
}

TYPED_TEST_P(WindowViewContract, MessageBoxFromAWorkerIsShownByTheWindowThread) {
  std::atomic<bool> answered{false};
  uint64_t answer = 99;
  std::optional<ShownBox> shown;
  bool answeredWhileShown = true;
  this->driver.cancelNextBox([&](const ShownBox& box) {
    shown = box;
    answeredWhileShown = answered;
  });
  std::thread worker([&] {
    const char text[] = "\xB4\xA6\xC0\xED\xCD\xEA\xB1\xCF\xA3\xA1";  // 处理完毕！
    const char title[] = "\xCC\xE1\xCA\xBE";                         // 提示
    answer = this->command(QM_CMD_MESSAGE_BOX,
                           {addressCell(QM_TAG_TEXT, text), integerCell(QM_BUTTONS_OK_CANCEL),
                            addressCell(QM_TAG_TEXT, title), qm_cell{0, 0, 0}});
    answered = true;
  });
  EXPECT_TRUE(this->driver.pumpUntil([&] { return answered.load(); }));
  worker.join();
  ASSERT_TRUE(shown) << "no message box was shown on the window's thread";
  EXPECT_FALSE(answeredWhileShown);
  EXPECT_EQ(shown->title, "提示");
  EXPECT_EQ(shown->text, "处理完毕！");
  EXPECT_EQ(answer, static_cast<uint64_t>(QM_ANSWER_CANCEL));
}

TYPED_TEST_P(WindowViewContract, AlertReachesTheViewOnTheCallersThread) {
  std::thread::id heardOn;
  this->observedView->onAlert([&] { heardOn = std::this_thread::get_id(); });
  std::thread worker([this] { this->command(QM_CMD_ALERT, {}); });
  worker.join();
  EXPECT_EQ(this->observedView->alertCount(), 1);
  EXPECT_NE(heardOn, std::thread::id());
  EXPECT_NE(heardOn, mainThread);
  this->driver.settle();  // the signal itself, on the window's thread
}

REGISTER_TYPED_TEST_SUITE_P(WindowViewContract, WindowShowsEveryUnitAtItsStoredRectangle,
                            ListsHaveTheirColoursAndTheHandCursor, HiddenMenuServesAsPopUpOnly,
                            StartUpEventRunsOnceAfterTheUnitsExist,
                            RightReleaseOverTheSourceListRaisesItsEvent,
                            ButtonClickRaisesItsEventUnlessDisabled,
                            WorkerWritesReachTheViewInBatches,
                            ProgramWritesLeaveTheUsersSelectionAlone,
                            MessageBoxFromAWorkerIsShownByTheWindowThread,
                            AlertReachesTheViewOnTheCallersThread);

}  // namespace qm::kernel::testing
