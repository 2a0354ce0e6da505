#include "kernel/view/win32/win32_view.h"

#include <commctrl.h>
#include <oleacc.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "kernel/testing/support_folder.h"
#include "kernel/testing/window_view_test.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

using testing::TestCode;

using testing::Call;
using testing::calls;
using testing::mainThread;

// Serves the thread's messages until `done` holds or twenty seconds pass (a
// loaded two-core machine can take more than five).
template <typename Condition>
bool pumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (done()) break;
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A control's rectangle in its parent's client area.
RECT placeOf(HWND control) {
  RECT rect;
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// A pop-up menu ("#32768") or a message box ("#32770") that this thread
// shows, handed to `onShown` from a thread timer, which the modal loop that
// shows it serves.
class ModalProbe {
 public:
  ModalProbe(const wchar_t* className, std::function<void(HWND)> onShown) {
    probe = this;
    className_ = className;
    onShown_ = std::move(onShown);
    timer_ = ::SetTimer(nullptr, 0, 10, tick);
  }
  ~ModalProbe() {
    ::KillTimer(nullptr, timer_);
    probe = nullptr;
  }
  bool shown() const { return shown_; }

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (probe == nullptr || probe->shown_) return;
    for (HWND window = nullptr;
         (window = ::FindWindowExW(nullptr, window, probe->className_, nullptr));) {
      if (!::IsWindowVisible(window) ||
          ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
        continue;
      probe->shown_ = true;
      probe->onShown_(window);
      return;
    }
  }

  static inline ModalProbe* probe = nullptr;
  const wchar_t* className_ = nullptr;
  std::function<void(HWND)> onShown_;
  UINT_PTR timer_ = 0;
  bool shown_ = false;
};

// The Win32 view worked as a user works it (testing/window_view_test.h).
class Win32Driver {
 public:
  using ViewType = Win32View;

  static std::string supportFolder() { return testing::binFolder(); }
  // The run set a display aside for these tests (scripts/test_windows.sh).
  static bool windowsRequired() {
    return ::GetEnvironmentVariableW(L"QM_TEST_DISPLAY", nullptr, 0) != 0;
  }
  std::unique_ptr<Win32View> make(Runtime& runtime) {
    Win32View::loadCommonControls();
    auto view = std::make_unique<Win32View>(runtime);
    if (view->window() == nullptr) return nullptr;
    view_ = view.get();
    return view;
  }
  void settle() {
    pumpUntil([] { return true; });
  }
  bool pumpUntil(const std::function<bool()>& done) { return ::qm::kernel::pumpUntil(done); }

  HWND control(uint32_t unit) { return static_cast<HWND>(view_->unitWidget(unit)); }
  std::string caption() { return platform::fromWide(textOf(view_->window())); }
  testing::Size clientSize() {
    RECT client;
    ::GetClientRect(view_->window(), &client);
    return {client.right, client.bottom};
  }
  bool windowVisible() { return ::IsWindowVisible(view_->window()); }
  std::optional<testing::Placement> placement(uint32_t unit) {
    HWND shown = control(unit);
    if (shown == nullptr) return std::nullopt;
    const RECT place = placeOf(shown);
    return testing::Placement{place.left,
                              place.top,
                              place.right - place.left,
                              place.bottom - place.top,
                              ::IsWindowVisible(shown) != FALSE,
                              ::GetParent(shown) == view_->window()};
  }
  std::string text(uint32_t unit) { return platform::fromWide(textOf(control(unit))); }
  bool enabled(uint32_t button) { return ::IsWindowEnabled(control(button)); }
  testing::Colour textColour(uint32_t list) { return colourOf(view_->list(list)->textColour()); }
  // The list's background is painted with the brush the window hands it.
  testing::Colour backColour(uint32_t list) {
    HWND shown = control(list);
    HDC dc = ::GetDC(shown);
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(view_->window(), WM_CTLCOLORLISTBOX,
                                                         reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(shown)));
    ::ReleaseDC(shown, dc);
    LOGBRUSH painted{};
    if (::GetObjectW(brush, sizeof painted, &painted) == 0) return {-1, -1, -1};
    return colourOf(painted.lbColor);
  }
  bool handCursor(uint32_t unit) {
    ::SetCursor(nullptr);
    const LRESULT set =
        ::SendMessageW(view_->window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(control(unit)),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return set == TRUE && ::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND);
  }
  // The click's notification as the window receives it, whatever the button's state.
  void click(uint32_t button) {
    HWND shown = control(button);
    ::SendMessageW(view_->window(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(shown), BN_CLICKED),
                   reinterpret_cast<LPARAM>(shown));
  }
  void release(uint32_t list, testing::MouseButton button, int x, int y, bool shift) {
    ::SendMessageW(control(list),
                   button == testing::MouseButton::Right ? WM_RBUTTONUP : WM_LBUTTONUP,
                   shift ? MK_SHIFT : 0, MAKELPARAM(x, y));
  }
  std::size_t rows(uint32_t list) {
    return static_cast<std::size_t>(::SendMessageW(control(list), LB_GETCOUNT, 0, 0));
  }
  std::string rowText(uint32_t list, std::size_t row) {
    return platform::fromWide(view_->list(list)->rowText(row));
  }
  int currentRow(uint32_t list) {
    return static_cast<int>(::SendMessageW(control(list), LB_GETCURSEL, 0, 0));
  }
  void selectRow(uint32_t list, int row) {
    ::SendMessageW(control(list), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  bool hasMenuBar() { return ::GetMenu(view_->window()) != nullptr; }
  std::vector<std::string> menuItems(uint32_t menu) {
    HMENU shown = view_->menu(menu);
    std::vector<std::string> texts;
    for (int item = 0; item < ::GetMenuItemCount(shown); ++item) {
      wchar_t caption[64] = {};
      ::GetMenuStringW(shown, static_cast<UINT>(item), caption, 64, MF_BYPOSITION);
      texts.push_back(platform::fromWide(caption));
    }
    return texts;
  }
  bool menuItemEnabled(uint32_t menuItem) {
    return (::GetMenuState(view_->menu(testing::kMenu), view_->menuCommand(menuItem),
                           MF_BYCOMMAND) &
            MF_GRAYED) == 0;
  }
  // The command as the menu sends it, whatever the item's state.
  void choose(uint32_t menuItem) {
    ::SendMessageW(view_->window(), WM_COMMAND, MAKEWPARAM(view_->menuCommand(menuItem), 0), 0);
  }
  void cancelNextBox(std::function<void(const testing::ShownBox&)> seen) {
    boxProbe_ = std::make_unique<ModalProbe>(L"#32770", [seen = std::move(seen)](HWND shown) {
      seen({platform::fromWide(textOf(shown)),
            platform::fromWide(textOf(::GetDlgItem(shown, 0xFFFF)))});
      ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    });
  }

 private:
  static testing::Colour colourOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  }

  Win32View* view_ = nullptr;
  std::unique_ptr<ModalProbe> boxProbe_;
};

class Win32ViewTest : public testing::WindowViewTest<Win32Driver> {
 protected:
  HWND control(uint32_t unit) { return driver.control(unit); }
  std::size_t rowsOf(uint32_t unit) { return driver.rows(unit); }
};

// What only the Win32 window has to show: a frame the user cannot resize,
// and labels drawn over what lies below them.
TEST_F(Win32ViewTest, TheWindowsSizeIsFixedAndItsLabelsAreTransparent) {
  EXPECT_EQ(::GetWindowLongPtrW(view->window(), GWL_STYLE) & WS_THICKFRAME, 0)
      << "the window has a fixed size";
  EXPECT_NE(::GetWindowLongPtrW(control(testing::kBottomLabel), GWL_EXSTYLE) & WS_EX_TRANSPARENT,
            0);
}

// The program's catalogue on an English desktop: the window's texts, the
// lines of the program's own and the boxes show in English; file names and
// the program's texts themselves stay as they are.
class EnglishDesktopTest : public Win32ViewTest {
 protected:
  void beforeTheWindowLoads() override {
    runtime->setDesktopLanguages({"en-US"});
    runtime->takeCatalogue(kCatalogue);
  }
  static constexpr qm_translation kEntries[] = {{"删除", "Delete"},
                                                {"▼保留文件", "▼To keep"},
                                                {"大小:{mib:d}M", "Size: {mib:d}M"},
                                                {"提示", "Notice"}};
  static constexpr qm_text_catalogue kCatalogue{"zh", "en", 4, kEntries};
};

TEST_F(EnglishDesktopTest, TheWindowShowsTheCataloguesTexts) {
  EXPECT_EQ(textOf(control(testing::kButton)), L"Delete");
  EXPECT_EQ(textOf(control(testing::kBottomLabel)), L"▼To keep");
  EXPECT_EQ(textOf(view->window()), L"Test window") << "no entry: as it is";
  addItems(testing::kLeftList, {"\xB4\xF3\xD0\xA1:1M", "\xB4\xF3\xD0\xA1:2M"});  // 大小:1M, 大小:2M
  runtime->model().setItemData(testing::kLeftList, 1, "/h/History/");
  view->refresh();
  EXPECT_EQ(view->list(testing::kLeftList)->rowText(0), L"Size: 1M");
  EXPECT_EQ(view->list(testing::kLeftList)->rowText(1), L"大小:2M") << "a file's name stays";
  std::wstring title;
  ModalProbe probe(L"#32770", [&](HWND box) {
    title = textOf(box);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  view->messageBox("x", Buttons::Ok, "提示");
  EXPECT_EQ(title, L"Notice");
}

// What assistive technology reads (oleacc): the three lists as lists named
// by their captions, the button and the labels by their texts.
TEST_F(Win32ViewTest, TheAccessibilityTreeNamesTheListsByTheirCaptions) {
  struct Expected {
    uint32_t unit;
    long role;  // 0: the system's (Wine's says "client" for every window)
    std::wstring name;
  };
  const Expected expected[] = {
      {testing::kLeftList, ROLE_SYSTEM_LIST, L"Left"},
      {testing::kRightList, ROLE_SYSTEM_LIST, L"Right"},
      {testing::kBottomList, ROLE_SYSTEM_LIST, L"保留文件"},
      {testing::kButton, 0, L"删除"},
      {testing::kBottomLabel, 0, L"▼保留文件"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.unit);
    IAccessible* accessible = nullptr;
    ASSERT_EQ(
        ::AccessibleObjectFromWindow(control(e.unit), static_cast<DWORD>(OBJID_CLIENT),
                                     __uuidof(IAccessible), reinterpret_cast<void**>(&accessible)),
        S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    ASSERT_EQ(accessible->get_accRole(self, &role), S_OK);
    if (e.role != 0) {
      EXPECT_EQ(role.lVal, e.role);
    }
    BSTR name = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name != nullptr ? name : L""), e.name);
    ::SysFreeString(name);
    accessible->Release();
  }
}

// What only the Win32 lists have to be: virtual, owner-drawn list boxes
// that hold a count alone and keep the background their definition gives.
TEST_F(Win32ViewTest, ListsAreVirtualAndOwnerDrawn) {
  struct Expected {
    uint32_t unit;
    COLORREF back;
  };
  const Expected expected[] = {
      {testing::kLeftList, RGB(0xEC, 0xEC, 0xEC)},
      {testing::kRightList, RGB(0xEC, 0xEC, 0xEC)},
      {testing::kBottomList, RGB(0, 0, 0)},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.unit);
    const Win32ListBox* shown = view->list(e.unit);
    ASSERT_NE(shown, nullptr);
    const LONG_PTR style = ::GetWindowLongPtrW(shown->handle(), GWL_STYLE);
    EXPECT_NE(style & LBS_NODATA, 0);
    EXPECT_NE(style & LBS_OWNERDRAWFIXED, 0);
    EXPECT_EQ(shown->backColour(), e.back);
  }
}

// The keyboard's request (WM_CONTEXTMENU without a position: the Menu key,
// Shift+F10) raises the same event over the list's current row.
TEST_F(Win32ViewTest, TheKeyboardsContextMenuRequestRaisesEventMinusFiveOverTheCurrentRow) {
  addItems(testing::kLeftList, {"a", "b"});
  view->refresh();
  HWND source = control(testing::kLeftList);
  ::SendMessageW(source, LB_SETCURSEL, 1, 0);
  ::SendMessageW(source, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source), -1);
  ASSERT_EQ(calls.size(), 2u);
  const Call& menu = calls[1];
  EXPECT_EQ(menu.cell, testing::kContextMenuCell);
  ASSERT_EQ(menu.args.size(), 3u);
  RECT row{};
  ::SendMessageW(source, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(static_cast<LONG>(menu.args[1].low), (row.top + row.bottom) / 2);
}

// The pop-up command returns at once, from the window's thread as from a
// worker; the menu opens afterwards on the window's thread, where the list
// was clicked.
TEST_F(Win32ViewTest, PopUpMenuOpensOnTheWindowThreadWhereTheListWasClicked) {
  ::SendMessageW(control(testing::kLeftList), WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
  POINT clicked{30, 40};
  ::ClientToScreen(control(testing::kLeftList), &clicked);
  std::thread worker([this] {
    command(QM_CMD_POP_UP_MENU, {unitCell({testing::kWindow, testing::kWindowUnit, QM_TYPE_WINDOW}),
                                 unitCell({testing::kWindow, testing::kMenu, QM_TYPE_MENU_ITEM}),
                                 qm_cell{0, 0, 0}, qm_cell{0, 0, 0}});
  });
  worker.join();
  RECT shownAt{};
  ModalProbe menu(L"#32768", [&](HWND shown) {
    ::GetWindowRect(shown, &shownAt);
    ::EndMenu();
  });
  const bool shown = pumpUntil([&] { return menu.shown(); });
  ASSERT_TRUE(shown) << "no pop-up menu opened on the window's thread";
  EXPECT_EQ(shownAt.left, clicked.x);
  EXPECT_EQ(shownAt.top, clicked.y);
}

std::size_t privateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(),
                         reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return counters.PrivateUsage;
}

// The list box holds a count only: a million items are shown without the
// window system keeping anything per item (a list that kept even a pointer
// an item would take 8 MB more).
TEST_F(Win32ViewTest, AMillionItemsCostTheListBoxNoMemoryPerItem) {
  constexpr std::size_t kItems = 1'000'000;
  char name[32];
  for (std::size_t i = 0; i < kItems; ++i) {
    std::snprintf(name, sizeof name, "f%zu", i);
    runtime->model().addItem(testing::kBottomList, name);
  }
  const std::size_t before = privateBytes();
  view->refresh();
  HWND keep = control(testing::kBottomList);
  ::SendMessageW(keep, LB_SETTOPINDEX, kItems - 1, 0);
  ::UpdateWindow(keep);
  const std::size_t after = privateBytes();
  EXPECT_EQ(rowsOf(testing::kBottomList), kItems);
  EXPECT_GT(::SendMessageW(keep, LB_GETTOPINDEX, 0, 0), static_cast<LRESULT>(kItems - 100))
      << "the last page is on screen";
  EXPECT_LT(after - std::min(after, before), std::size_t{2} << 20);
}

// A row wider than the list can be scrolled to: the rows are as wide as the
// first one.
TEST_F(Win32ViewTest, ListsScrollAcrossToTheirFirstRowsWidth) {
  HWND source = control(testing::kLeftList);
  RECT inside;
  ::GetClientRect(source, &inside);
  EXPECT_EQ(::SendMessageW(source, LB_GETHORIZONTALEXTENT, 0, 0), 0);
  const std::string longName(200, 'w');
  addItems(testing::kLeftList, {longName.c_str(), "short"});
  view->refresh();
  EXPECT_GT(::SendMessageW(source, LB_GETHORIZONTALEXTENT, 0, 0), inside.right);
  command(QM_CMD_CLEAR_LIST, {list(testing::kLeftList)});
  addItems(testing::kLeftList, {"short"});
  view->refresh();
  EXPECT_LT(::SendMessageW(source, LB_GETHORIZONTALEXTENT, 0, 0), inside.right);
}

// A fatal error from a worker is shown by the window's thread, over the
// window, before the caller ends the process.
TEST_F(Win32ViewTest, AFatalErrorFromAWorkerIsShownByTheWindowThread) {
  std::atomic<bool> shownAll{false};
  std::wstring shownTitle, shownText;
  ModalProbe box(L"#32770", [&](HWND shown) {
    shownTitle = textOf(shown);
    shownText = textOf(::GetDlgItem(shown, 0xFFFF));
    EXPECT_EQ(::GetWindow(shown, GW_OWNER), view->window());
    ::PostMessageW(shown, WM_COMMAND, IDOK, 0);
  });
  std::thread worker([&] {
    view->showFatal(
        "Run-time error 1 in routine 0x4010008 at position 0x15C. Quillmark has to close.");
    shownAll = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return shownAll.load(); }));
  worker.join();
  ASSERT_TRUE(box.shown());
  EXPECT_EQ(shownTitle, L"Quillmark");
  EXPECT_EQ(shownText,
            L"Run-time error 1 in routine 0x4010008 at position 0x15C. Quillmark has to close.");
}

// Once the window has closed nothing serves its thread's tasks: a worker's
// box is answered at once instead of waiting for ever.
TEST_F(Win32ViewTest, ClosingTheWindowEndsTheLoopAndLaterBoxesReturn) {
  ::PostMessageW(view->window(), WM_CLOSE, 0, 0);
  view->runMessageLoop();
  EXPECT_FALSE(::IsWindowVisible(view->window()));
  uint64_t answer = 99;
  std::thread worker([&] {
    answer = command(QM_CMD_MESSAGE_BOX, {addressCell(QM_TAG_TEXT, "late"), integerCell(1),
                                          addressCell(QM_TAG_TEXT, "t"), qm_cell{0, 0, 0}});
  });
  worker.join();
  EXPECT_EQ(answer, static_cast<uint64_t>(QM_ANSWER_CANCEL));
}

// A drop as the shell delivers it: WM_DROPFILES with the dropped paths in a
// DROPFILES block, which the receiver frees.
HDROP droppedFiles(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  const std::size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GHND, size);
  auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// The drop target: the start-up handler's registration, done by hand.
class DropTest : public Win32ViewTest {
 protected:
  void registerSourceList() {
    uint64_t handle = command(QM_CMD_CONTROL_HANDLE, {list(testing::kLeftList)});
    const qm_cell cells[2] = {
        unitCell({testing::kWindow, testing::kDropObject, QM_TYPE_DROP_OBJECT}),
        qm_cell{static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32),
                QM_TAG_INTEGER}};
    EXPECT_EQ(runtime->libraryCommand(testing::kDropLibrary, QM_EDROP_REGISTER, 2, cells), 1u);
  }
  // The drop's block is the receiver's to free; a window that takes no
  // drops leaves it to the sender.
  void drop(uint32_t unit, const std::vector<std::wstring>& paths) {
    HDROP files = droppedFiles(paths);
    const bool takesDrops =
        (::GetWindowLongPtrW(control(unit), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
    ::SendMessageW(control(unit), WM_DROPFILES, reinterpret_cast<WPARAM>(files), 0);
    if (!takesDrops) ::GlobalFree(files);
  }
};

TEST_F(DropTest, AFolderDroppedOnTheRegisteredListRaisesEventThree) {
  registerSourceList();
  EXPECT_NE(::GetWindowLongPtrW(control(testing::kLeftList), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  drop(testing::kLeftList, {L"C:\\u\\文件\\History", L"C:\\u\\other"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cell, testing::kDropCell);
  // The first path, in the program's form and in GB18030.
  EXPECT_EQ(calls[1].text, "C:/u/\xCE\xC4\xBC\xFE/History");
}

TEST_F(DropTest, APathWithoutAFormIsDeliveredWithoutOne) {
  registerSourceList();
  const std::wstring unpaired = std::wstring(L"C:\\a") + wchar_t(0xD800) + L"\\History";
  drop(testing::kLeftList, {unpaired});
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[1].args.size(), 1u);
  EXPECT_EQ(calls[1].args[0].tag, static_cast<uint32_t>(QM_TAG_OMITTED));
}

TEST_F(DropTest, DropsElsewhereOrBeforeRegistrationRaiseNothing) {
  drop(testing::kLeftList, {L"C:\\u\\History"});
  registerSourceList();
  drop(testing::kRightList, {L"C:\\u\\History"});
  EXPECT_EQ(::GetWindowLongPtrW(control(testing::kRightList), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_EQ(calls.size(), 1u);
}

// What the list's tool tip says.
std::wstring toolTipOf(const Win32ListBox& list) {
  wchar_t text[1024] = {};
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = list.handle();
  tool.uId = reinterpret_cast<UINT_PTR>(list.handle());
  tool.lpszText = text;
  ::SendMessageW(list.toolTip(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  return text;
}

std::wstring toolTipAfterMovingTo(const Win32ListBox& list, int x, int y) {
  ::SendMessageW(list.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  return toolTipOf(list);
}

// The row under the pointer shows its item's folder in full as its tool tip
// (with its size when the file is there), as the Qt window's rows do; a
// read-out line and the empty space below the rows show none.
TEST_F(DropTest, HoveredRowsShowTheirFolderInFullAsTheirToolTip) {
  registerSourceList();
  drop(testing::kLeftList, {L"C:\\u\\文件\\History"});
  const std::string history = "C:/u/\xCE\xC4\xBC\xFE/History/";
  struct Item {
    uint32_t list;
    std::string name;
    std::string folder;  // empty: no data, as a read-out line
    std::wstring toolTip;
  };
  const Item items[] = {
      {testing::kLeftList, "p.~(1).d", history, L"C:/u/文件/History"},
      {testing::kLeftList, "p.~(1).d", history + "a/", L"C:/u/文件/History/a"},
      {testing::kLeftList, "p.~(2).d", history + "b/\xCE\xC4\xBC\xFE/",
       L"C:/u/文件/History/b/文件"},
      {testing::kLeftList, "total:1M", "", L""},
      {testing::kBottomList, "p.~(2).d", history + "b/\xCE\xC4\xBC\xFE/",
       L"C:/u/文件/History/b/文件"},
      {testing::kRightList, "p.~(1).d", history + "a/", L"C:/u/文件/History/a"},
      {testing::kRightList, "q", "D:/elsewhere/History/", L"D:/elsewhere/History"},
  };
  for (const Item& item : items) {
    addItems(item.list, {item.name.c_str()});
    if (item.folder.empty()) continue;
    const int32_t last = static_cast<int32_t>(runtime->model().itemCount(item.list)) - 1;
    command(QM_CMD_SET_LIST_ITEM_DATA,
            {list(item.list), integerCell(last), addressCell(QM_TAG_TEXT, item.folder.c_str())});
  }
  view->refresh();
  std::map<uint32_t, int> rows;
  for (const Item& item : items) {
    const Win32ListBox& shown = *view->list(item.list);
    ASSERT_NE(shown.toolTip(), nullptr) << "no tool tip control";
    const int row = rows[item.list]++;
    RECT place{};
    ::SendMessageW(shown.handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&place));
    EXPECT_EQ(toolTipAfterMovingTo(shown, place.left + 4, (place.top + place.bottom) / 2),
              item.toolTip)
        << item.folder;
  }
  const Win32ListBox& source = *view->list(testing::kLeftList);
  RECT inside{};
  ::GetClientRect(source.handle(), &inside);
  EXPECT_EQ(toolTipAfterMovingTo(source, 4, inside.bottom - 2), L"") << "below the last row";

  // A pointer that stays where it is: new items and scrolling (by the bar,
  // the wheel, the keys) bring other rows under it, and the tip follows.
  RECT first{};
  ::SendMessageW(source.handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  EXPECT_EQ(toolTipAfterMovingTo(source, 4, first.top + 1), L"C:/u/文件/History");
  command(QM_CMD_CLEAR_LIST, {list(testing::kLeftList)});
  for (int i = 0; i < 100; ++i) {
    addItems(testing::kLeftList, {"r"});
    command(QM_CMD_SET_LIST_ITEM_DATA,
            {list(testing::kLeftList), integerCell(i),
             addressCell(QM_TAG_TEXT, (history + "d" + std::to_string(i) + "/").c_str())});
  }
  view->refresh();
  const std::wstring dropped = L"C:/u/文件/History/d";
  EXPECT_EQ(toolTipOf(source), dropped + L"0");
  ::SendMessageW(source.handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(toolTipOf(source), dropped + L"1");
  ::SendMessageW(source.handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)),
                 0);
  const auto top = static_cast<int>(::SendMessageW(source.handle(), LB_GETTOPINDEX, 0, 0));
  EXPECT_GT(top, 1);
  EXPECT_EQ(toolTipOf(source), dropped + std::to_wstring(top));
  ::SendMessageW(source.handle(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(::SendMessageW(source.handle(), LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(toolTipOf(source), dropped + L"0");
}

// The tip itself shows when the pointer rests on a row, over the window
// while it is active. The display is shared with the other window tests,
// which may take the activation or the pointer for a moment: the pointer is
// put back on the row until the tip shows.
TEST_F(DropTest, TheToolTipShowsWhereThePointerRestsOnARow) {
  registerSourceList();
  drop(testing::kLeftList, {L"C:\\u\\History"});
  addItems(testing::kLeftList, {"x"});
  command(QM_CMD_SET_LIST_ITEM_DATA,
          {list(testing::kLeftList), integerCell(0),
           addressCell(QM_TAG_TEXT, "C:/u/History/a/\xCE\xC4\xBC\xFE/")});
  view->refresh();
  const Win32ListBox& source = *view->list(testing::kLeftList);
  ASSERT_NE(source.toolTip(), nullptr);
  ::SendMessageW(source.toolTip(), TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(10, 0));
  ::SetWindowPos(view->window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RECT first{};
  ::SendMessageW(source.handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  POINT onRow{first.left + 10, (first.top + first.bottom) / 2};
  ::ClientToScreen(source.handle(), &onRow);
  auto placed = std::chrono::steady_clock::time_point();
  int moves = 0;
  const bool shown = pumpUntil([&] {
    if (::IsWindowVisible(source.toolTip())) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - placed > std::chrono::milliseconds(250)) {
      ::SetForegroundWindow(view->window());
      ::SetCursorPos(onRow.x + (moves++ % 2), onRow.y);  // a move each time, not the same place
      placed = now;
    }
    return false;
  });
  ASSERT_TRUE(shown) << "no tool tip over the row";
  EXPECT_EQ(textOf(source.toolTip()), L"C:/u/History/a/文件");
}

}  // namespace
}  // namespace qm::kernel

namespace qm::kernel::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, WindowViewContract, Win32Driver);
}  // namespace qm::kernel::testing
