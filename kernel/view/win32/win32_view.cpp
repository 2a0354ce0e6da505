#include "kernel/view/win32/win32_view.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <algorithm>
#include <future>

#include "kernel/core/cells.h"
#include "kernel/view/common/list_captions.h"
#include "base/ascii.h"
#include "platform/this_module_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmarkWindow";
// Tasks that other threads queued for the window's thread wait behind it.
constexpr UINT kRunTasksMessage = WM_APP + 1;
constexpr UINT_PTR kRefreshTimer = 1;
// Control identifiers count from here, menu commands from kFirstMenuCommand;
// both stay clear of the dialog identifiers (IDOK, IDCANCEL, ...).
constexpr UINT kFirstControl = 100;
constexpr UINT kFirstMenuCommand = 1000;
// A window of fixed size: a caption with its close and minimise buttons.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;

// The virtual key of a shortcut "Ctrl+<letter or digit>", the form this
// window's captions name; nothing for any other.
std::optional<WORD> controlShortcut(std::string_view shortcut) {
  constexpr std::string_view kControl = "Ctrl+";
  if (!shortcut.starts_with(kControl) || shortcut.size() != kControl.size() + 1)
    return std::nullopt;
  const char key = asciiUpper(shortcut.back());
  if ((key < 'A' || key > 'Z') && (key < '0' || key > '9')) return std::nullopt;
  return static_cast<WORD>(key);
}

// A user32 function that older systems lack, or null.
template <class Function>
Function user32Function(const char* name) {
  const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

UINT systemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The DPI of the monitor the window is on (Windows 10 1607 and later), or
// the system's.
UINT windowDpi(HWND window) {
  using GetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = user32Function<GetDpiForWindow>("GetDpiForWindow");
  const UINT dpi = forWindow != nullptr && window != nullptr ? forWindow(window) : 0;
  return dpi != 0 ? dpi : systemDpi();
}

// The font the system uses for message boxes, at `dpi`, which the controls
// take as well; it draws the window's Chinese texts wherever the system can.
HFONT messageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = user32Function<ForDpi>("SystemParametersInfoForDpi");
  if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return nullptr;
  // These metrics are the system DPI's.
  metrics.lfMessageFont.lfHeight = ::MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(systemDpi()));
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

// The window's frame around a client area of `client`, at `dpi`.
void frameAround(RECT& client, UINT dpi) {
  using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto forDpi = user32Function<ForDpi>("AdjustWindowRectExForDpi");
  if (forDpi != nullptr && forDpi(&client, kWindowStyle, FALSE, 0, dpi)) return;
  ::AdjustWindowRectEx(&client, kWindowStyle, FALSE, 0);
}

int rowHeightOf(HFONT font) {
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(screen, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  return std::max<int>(metrics.tmHeight + 2, 8);
}

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // The program's icon, resource 1 of the executable (none in a test).
  const HINSTANCE program = ::GetModuleHandleW(nullptr);
  windowClass.hIcon = static_cast<HICON>(
      ::LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(
      ::LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                   ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

void Win32View::loadCommonControls() {
  // From the system's folder (the manifest's version 6 where it asks).
  HMODULE controls = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (controls == nullptr) return;
  using Initialise = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto initialise = reinterpret_cast<Initialise>(
      reinterpret_cast<void*>(::GetProcAddress(controls, "InitCommonControlsEx")));
  // The standard classes, and the tool tip class (with the tab control's).
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  if (initialise != nullptr) initialise(&classes);
}

Win32View::Win32View(Runtime& runtime, Exit exit) : WindowView(runtime, exit) {
  const HINSTANCE instance = platform::thisModule();
  if (registerWindowClass(instance, windowProcedure))
    window_ = ::CreateWindowExW(0, kWindowClass, L"", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  dpi_ = windowDpi(window_);
  font_.reset(messageFont(dpi_));
  rowHeight_ = rowHeightOf(font_.get());
  if (window_ == nullptr) {
    creationError_ = ::GetLastError();
    MutexLock lock(tasksMutex_);
    tasksEnded_ = true;
  }
}

Win32View::~Win32View() {
  endTasks();
  if (window_ == nullptr) return;
  ::KillTimer(window_, kRefreshTimer);
  lists_.clear();
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
}

HMENU Win32View::menu(uint32_t menu) const {
  auto found = menus_.find(menu);
  return found == menus_.end() ? nullptr : found->second.get();
}

const Win32ListBox* Win32View::list(uint32_t unit) const {
  auto found = lists_.find(unit);
  return found == lists_.end() ? nullptr : found->second.get();
}

UINT Win32View::menuCommand(uint32_t menuItem) const {
  auto found = commandOfItem_.find(menuItem);
  return found == commandOfItem_.end() ? 0 : found->second;
}

void Win32View::loadWindow() {
  if (window_ == nullptr) return;
  const WindowDescription& definition = runtime_.model().window();
  const UnitDescription* own = definition.windowUnit();
  // The client area holds every shown control at its stored rectangle.
  int clientWidth = 0;
  int clientHeight = 0;
  UINT controlId = kFirstControl;
  for (const UnitDescription& unit : definition.units) {
    if (&unit == own || isKernelType(unit.type, kKindMenuItem)) continue;
    buildUnit(unit, controlId++);
    if (!unit.shown) continue;
    const Rect rect = scaled(unit.rect);
    clientWidth = std::max(clientWidth, rect.left + rect.width);
    clientHeight = std::max(clientHeight, rect.top + rect.height);
  }
  buildMenus();
  // Assistive technology names a control by its window text: a list's is
  // its caption (the system's list box shows none of it).
  for (const auto& [list, caption] : captionsOfLists(definition)) {
    auto control = controls_.find(list);
    if (control != controls_.end())
      ::SetWindowTextW(
          control->second,
          platform::toWide(nameOfCaption(runtime_.shownText(definition.find(caption)->text)))
              .c_str());
  }
  RECT frame{0, 0, clientWidth, clientHeight};
  frameAround(frame, dpi_);
  const int left = own != nullptr ? scaled(own->rect.left) : 0;
  const int top = own != nullptr ? scaled(own->rect.top) : 0;
  ::SetWindowPos(window_, nullptr, left, top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (own != nullptr) controls_[own->id] = window_;
  applyState();
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  ::SetTimer(window_, kRefreshTimer, kRefreshMilliseconds, nullptr);
  if (own != nullptr) runtime_.raiseEvent(own->id, QM_EVENT_WINDOW_START_UP, 0, nullptr);
  // The folder named on the command line, dropped once the loop runs.
  if (auto folder = runtime_.takeStartFolder())
    queue([this, path = std::move(*folder)] { runtime_.dropOntoTheWindow(path); });
}

int Win32View::scaled(int length) const {
  return ::MulDiv(length, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

Rect Win32View::scaled(const Rect& stored) const {
  Rect rect;
  rect.left = scaled(stored.left);
  rect.top = scaled(stored.top);
  rect.width = scaled(stored.left + stored.width) - rect.left;
  rect.height = scaled(stored.top + stored.height) - rect.top;
  return rect;
}

int Win32View::unscaled(int length) const {
  return ::MulDiv(length, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_));
}

void Win32View::buildUnit(const UnitDescription& unit, UINT controlId) {
  HWND control = nullptr;
  const HINSTANCE instance = platform::thisModule();
  const auto identifier = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId));
  const Rect rect = scaled(unit.rect);
  if (isKernelType(unit.type, kKindButton)) {
    control =
        ::CreateWindowExW(0, L"BUTTON", platform::toWide(runtime_.shownText(unit.text)).c_str(),
                          WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, rect.left, rect.top, rect.width,
                          rect.height, window_, identifier, instance, nullptr);
  } else if (isKernelType(unit.type, kKindListBox)) {
    const uint32_t id = unit.id;
    auto list = std::make_unique<Win32ListBox>(
        runtime_.model(), runtime_.texts(), unit, window_, controlId, font_.get(), rowHeight_,
        [this, id](int32_t x, int32_t y, int32_t modifiers, POINT screen) {
          releasedAt_ = screen;
          // In the stored layout's units, as the program knows the list.
          const qm_cell args[3] = {integerCell(unscaled(x)), integerCell(unscaled(y)),
                                   integerCell(modifiers)};
          runtime_.raiseEvent(id, QM_EVENT_RIGHT_RELEASE, 3, args);
        });
    control = list->handle();
    if (control == nullptr) return;
    lists_[unit.id] = std::move(list);
  } else if (libraryOfType(unit.type) >= 2) {
    control = static_cast<HWND>(createSupportView(unit, rect, window_));
  }
  if (control == nullptr) return;
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  ::MoveWindow(control, rect.left, rect.top, rect.width, rect.height, FALSE);
  ::ShowWindow(control, unit.shown ? SW_SHOWNA : SW_HIDE);
  controls_[unit.id] = control;
  unitOfControl_[controlId] = unit.id;
}

// Menus: a top-level entry is a pop-up menu, its items are commands. A hidden
// top-level menu stays off the menu bar and serves as a pop-up only; this
// window has no menu bar at all.
void Win32View::buildMenus() {
  std::vector<ACCEL> shortcuts;
  HMENU current = nullptr;
  UINT command = kFirstMenuCommand;
  for (const UnitDescription& unit : runtime_.model().window().units) {
    if (!isKernelType(unit.type, kKindMenuItem)) continue;
    if (unit.menuLevel == 0) {
      current = ::CreatePopupMenu();
      menus_[unit.id].reset(current);
      continue;
    }
    if (current == nullptr) continue;
    // A caption's part after a tab names the item's shortcut; the menu
    // shows it right-aligned, and it works in the whole window.
    const std::string caption = runtime_.shownText(unit.text);
    ::AppendMenuW(current, MF_STRING, command, platform::toWide(caption).c_str());
    const std::size_t tab = caption.find('\t');
    if (tab != std::string::npos) {
      if (auto key = controlShortcut(caption.substr(tab + 1)))
        shortcuts.push_back({FCONTROL | FVIRTKEY, *key, static_cast<WORD>(command)});
    }
    commandOfItem_[unit.id] = command;
    menuOfItem_[unit.id] = current;
    itemOfCommand_[command] = unit.id;
    ++command;
  }
  if (!shortcuts.empty())
    shortcuts_.reset(
        ::CreateAcceleratorTableW(shortcuts.data(), static_cast<int>(shortcuts.size())));
}

void Win32View::showCaption(std::string_view text) {
  ::SetWindowTextW(window_, platform::toWide(runtime_.shownText(text)).c_str());
}

void Win32View::enableMenuItem(uint32_t menuItem, bool enabled) {
  auto owner = menuOfItem_.find(menuItem);
  const UINT command = menuCommand(menuItem);
  if (owner != menuOfItem_.end() && command != 0)
    ::EnableMenuItem(owner->second, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void Win32View::checkMenuItem(uint32_t menuItem, bool checked) {
  auto owner = menuOfItem_.find(menuItem);
  const UINT command = menuCommand(menuItem);
  if (owner != menuOfItem_.end() && command != 0)
    ::CheckMenuItem(owner->second, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void Win32View::enableButton(uint32_t button, bool enabled) {
  auto control = controls_.find(button);
  if (control != controls_.end()) ::EnableWindow(control->second, enabled);
}

void Win32View::refreshLists() {
  for (auto& [unit, list] : lists_) list->refresh();
}

std::optional<std::size_t> Win32View::shownRows(uint32_t list) const {
  auto found = lists_.find(list);
  if (found == lists_.end()) return std::nullopt;
  return found->second->shownCount();
}

void Win32View::showCurrentItem(uint32_t list, int current) {
  ::SendMessageW(lists_.at(list)->handle(), LB_SETCURSEL, static_cast<WPARAM>(current), 0);
}

bool Win32View::setsHandCursor(HWND control) const {
  for (const auto& [unit, handle] : controls_) {
    if (handle != control) continue;
    const UnitDescription* definition = runtime_.model().window().find(unit);
    return definition != nullptr && definition->cursor == kHandCursor;
  }
  return false;
}

LRESULT CALLBACK Win32View::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* view = reinterpret_cast<Win32View*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view == nullptr || view->window_ != window)
    return ::DefWindowProcW(window, message, wParam, lParam);
  return view->handle(message, wParam, lParam);
}

LRESULT Win32View::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kRunTasksMessage: runQueuedTasks(); return 0;
    case WM_TIMER:
      if (wParam == kRefreshTimer) refresh();
      return 0;
    case WM_COMMAND: {
      const UINT identifier = LOWORD(wParam);
      // A menu's command (0) or a shortcut's (1).
      if (lParam == 0 && (HIWORD(wParam) == 0 || HIWORD(wParam) == 1)) {
        auto item = itemOfCommand_.find(identifier);
        if (item != itemOfCommand_.end()) runtime_.selectMenuItem(item->second);
        return 0;
      }
      auto unit = unitOfControl_.find(identifier);
      if (HIWORD(wParam) == BN_CLICKED && unit != unitOfControl_.end()) {
        const UnitDescription* definition = runtime_.model().window().find(unit->second);
        if (definition != nullptr && isKernelType(definition->type, kKindButton) &&
            runtime_.model().enabled(unit->second))
          runtime_.raiseEvent(unit->second, QM_EVENT_ACTIVATED, 0, nullptr);
      }
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlType != ODT_LISTBOX) break;
      measure->itemHeight = static_cast<UINT>(rowHeight_);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_LISTBOX) break;
      auto unit = unitOfControl_.find(item->CtlID);
      if (unit == unitOfControl_.end()) break;
      auto list = lists_.find(unit->second);
      if (list == lists_.end()) break;
      list->second->draw(*item);
      return TRUE;
    }
    case WM_CTLCOLORLISTBOX:
      for (auto& [unit, list] : lists_)
        if (list->handle() == reinterpret_cast<HWND>(lParam))
          return reinterpret_cast<LRESULT>(list->background(reinterpret_cast<HDC>(wParam)));
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && setsHandCursor(reinterpret_cast<HWND>(wParam))) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_DPICHANGED:
      // Moved to a monitor of another DPI, or its DPI changed: the layout
      // and the font follow, in the frame the system suggests.
      rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // Closing ends the message loop; the window stays (hidden) until the
      // view goes, so that what other threads still ask of it finds it.
      ::ShowWindow(window_, SW_HIDE);
      ::PostQuitMessage(0);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

void Win32View::rescale(UINT dpi, const RECT& frame) {
  if (dpi == 0 || dpi == dpi_) return;
  dpi_ = dpi;
  decltype(font_) font(messageFont(dpi_));
  rowHeight_ = rowHeightOf(font.get());
  for (const auto& [unit, control] : controls_) {
    if (control == window_) continue;
    const UnitDescription* definition = runtime_.model().window().find(unit);
    if (definition == nullptr) continue;
    const Rect rect = scaled(definition->rect);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    ::MoveWindow(control, rect.left, rect.top, rect.width, rect.height, FALSE);
  }
  for (auto& [unit, list] : lists_) list->setFont(font.get(), rowHeight_);
  // The controls let go of the old font before it is deleted.
  font_ = std::move(font);
  ::SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(window_, nullptr, TRUE);
}

void Win32View::runMessageLoop() {
  if (window_ == nullptr) return;
  refresh();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (shortcuts_ && ::TranslateAcceleratorW(window_, shortcuts_.get(), &message)) continue;
    // Tab and the arrow keys move between the controls, as in a dialog.
    if (::IsDialogMessageW(window_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  ::KillTimer(window_, kRefreshTimer);
  endTasks();
}

void Win32View::paintPending() {
  if (window_ == nullptr) return;
  applyState();
  // Painting, sent and posted messages (timers, other threads' tasks); the
  // keyboard and the mouse wait in the queue.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0,
                        PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
    if (message.message == WM_QUIT) {
      // The message loop's to take.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32View::queue(std::function<void()> task) {
  {
    MutexLock lock(tasksMutex_);
    if (tasksEnded_) return;
    tasks_.push_back(std::move(task));
  }
  ::PostMessageW(window_, kRunTasksMessage, 0, 0);
}

void Win32View::runQueuedTasks() {
  for (;;) {
    std::function<void()> task;
    {
      MutexLock lock(tasksMutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

// Tasks still queued when the loop has ended are dropped; a thread waiting
// for one of them learns that the window is gone.
void Win32View::endTasks() {
  std::deque<std::function<void()>> dropped;
  MutexLock lock(tasksMutex_);
  tasksEnded_ = true;
  dropped.swap(tasks_);
}

void Win32View::post(std::function<void()> task) {
  if (runtime_.onWindowThread()) {
    task();
    return;
  }
  queue(std::move(task));
}

bool Win32View::runOnWindowThread(const std::function<void()>& task) {
  if (runtime_.onWindowThread()) {
    task();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    MutexLock lock(tasksMutex_);
    if (tasksEnded_) return false;
    tasks_.push_back([&task, done] {
      task();
      done->set_value();
    });
  }
  ::PostMessageW(window_, kRunTasksMessage, 0, 0);
  try {
    finished.get();
    return true;
  } catch (const std::future_error&) {
    return false;  // the loop ended before the task could run
  }
}

Answer Win32View::messageBox(const std::string& text, Buttons buttons, const std::string& title) {
  Answer answer = Answer::Cancel;
  runOnWindowThread([&] {
    // The lists may have grown since the last refresh; show the box over the
    // current state.
    refresh();
    const int chosen =
        ::MessageBoxW(window_, platform::toWide(runtime_.texts().shown(text)).c_str(),
                      platform::toWide(runtime_.texts().shown(title)).c_str(),
                      buttons == Buttons::OkCancel ? MB_OKCANCEL : MB_OK);
    answer = chosen == IDOK ? Answer::Ok : Answer::Cancel;
  });
  return answer;
}

void Win32View::alert() { ::MessageBeep(MB_OK); }

void Win32View::popUpMenu(uint32_t menu) {
  HMENU popUp = this->menu(menu);
  if (popUp == nullptr) return;
  // The menu is tracked in a loop of its own: queued, so that the caller
  // (the window's thread too) does not wait for the choice, which arrives
  // later as the item's command.
  queue([this, popUp] {
    applyState();
    // Where the pointer action that asked for the menu happened.
    POINT at{};
    if (releasedAt_)
      at = *releasedAt_;
    else
      ::GetCursorPos(&at);
    ::SetForegroundWindow(window_);
    ::TrackPopupMenu(popUp, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                     nullptr);
    ::PostMessageW(window_, WM_NULL, 0, 0);
  });
}

void* Win32View::unitWidget(uint32_t unit) {
  auto found = controls_.find(unit);
  return found == controls_.end() ? nullptr : found->second;
}

std::optional<std::string> Win32View::chooseFolder() {
  // The dialog's objects live in a single-threaded apartment: this thread's,
  // for as long as the dialog is shown.
  const HRESULT apartment =
      ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::optional<std::string> chosen;
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)))) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(window_)) && SUCCEEDED(dialog->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        chosen = platform::fromWide(path);
        ::CoTaskMemFree(path);
      }
      item->Release();
    }
    dialog->Release();
  }
  if (SUCCEEDED(apartment)) ::CoUninitialize();
  return chosen;
}

void Win32View::showFatal(const std::string& text) {
  const std::wstring shown = platform::toWide(text);
  const bool onWindow = runOnWindowThread(
      [&] { ::MessageBoxW(window_, shown.c_str(), L"Quillmark", MB_OK | MB_ICONERROR); });
  if (!onWindow) ::MessageBoxW(nullptr, shown.c_str(), L"Quillmark", MB_OK | MB_ICONERROR);
}

}  // namespace qm::kernel
