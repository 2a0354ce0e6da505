#include "kernel/view/win32/win32_list_box.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "kernel/view/common/item_folder_text.h"
#include "kernel/view/win32/win32_list_accessible.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

constexpr int kTextMargin = 2;
// Wide enough for most folders on one line; a longer one wraps.
constexpr LPARAM kToolTipWidth = 600;

// The modifier state delivered with a pointer event: shift 1, control 2, alt 4.
int32_t modifierState(WPARAM keys) {
  int32_t state = 0;
  if (keys & MK_SHIFT) state |= 1;
  if (keys & MK_CONTROL) state |= 2;
  if (::GetKeyState(VK_MENU) < 0) state |= 4;
  return state;
}

// The one tool of a list's tool tip: the whole list, named by its handle. Of
// the size of the common controls' version 5 structure, which every version
// takes.
TOOLINFOW listTool(HWND list, wchar_t* text) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = list;
  tool.uId = reinterpret_cast<UINT_PTR>(list);
  tool.lpszText = text;
  return tool;
}

}  // namespace

Win32ListBox::Win32ListBox(const UnitModel& units, const TextCatalogue& texts,
                           const UnitDescription& unit, HWND parent, UINT controlId, HFONT font,
                           int rowHeight, RightRelease onRightRelease)
    : units_(units),
      texts_(texts),
      unit_(unit.id),
      text_(unit.textColour ? static_cast<COLORREF>(*unit.textColour)
                            : ::GetSysColor(COLOR_WINDOWTEXT)),
      back_(unit.backColour ? static_cast<COLORREF>(*unit.backColour)
                            : ::GetSysColor(COLOR_WINDOW)),
      backBrush_(::CreateSolidBrush(back_)),
      font_(font),
      onRightRelease_(std::move(onRightRelease)) {
  const DWORD style = WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NODATA |
                      LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY |
                      (unit.shown ? WS_VISIBLE : 0);
  list_ = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"LISTBOX", L"", style, unit.rect.left, unit.rect.top, unit.rect.width,
      unit.rect.height, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId)),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (list_ == nullptr) return;
  ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(list_, LB_SETITEMHEIGHT, 0, MAKELPARAM(rowHeight, 0));
  // Subclassed through its window procedure, not the common controls'
  // subclass calls: a kernel that a host without a window loads (the
  // command-line runner) never loads the common controls.
  ::SetWindowLongPtrW(list_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  systemProcedure_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProcedure)));
  createToolTip(parent);
}

void Win32ListBox::setFont(HFONT font, int rowHeight) {
  font_ = font;
  ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(list_, LB_SETITEMHEIGHT, 0, MAKELPARAM(rowHeight, 0));
  if (shown_.size > 0)
    ::SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(rowWidth(0)), 0);
}

Win32ListBox::~Win32ListBox() {
  if (tip_ != nullptr) ::DestroyWindow(tip_);
  if (list_ != nullptr) {
    ::SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProcedure_));
    ::DestroyWindow(list_);
  }
  if (backBrush_ != nullptr) ::DeleteObject(backBrush_);
}

void Win32ListBox::refresh() {
  const ListVersion now = units_.listVersion(unit_);
  if (now == shown_ || list_ == nullptr) return;
  if (now.generation != shown_.generation || now.size < shown_.size)
    ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  // A virtual list box keeps no per-item storage: the count is all it holds.
  if (now.size > 0) ::SendMessageW(list_, LB_SETCOUNT, static_cast<WPARAM>(now.size), 0);
  const bool firstRowIsNew = shown_.size == 0 || now.generation != shown_.generation;
  shown_ = now;
  if (firstRowIsNew)
    ::SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(rowWidth(0)), 0);
  followPointer(true);
}

// The tool tip class is the common controls', which the kernel loads for a
// window only (entry_win32.cpp); where it is missing, the rows show no tool
// tip and the list is otherwise the same.
void Win32ListBox::createToolTip(HWND parent) {
  tip_ = ::CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (tip_ == nullptr) return;
  wchar_t none[] = L"";
  TOOLINFOW tool = listTool(list_, none);
  if (::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) == FALSE) {
    ::DestroyWindow(tip_);
    tip_ = nullptr;
    return;
  }
  // A width makes the tip break its lines: the folder, then the size.
  ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kToolTipWidth);
}

std::size_t Win32ListBox::rowAt(int x, int y) const {
  RECT client{};
  ::GetClientRect(list_, &client);
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return kNoRow;
  // From the top row and the row height, not LB_ITEMFROMPOINT, whose answer
  // holds only 16 bits of the row.
  const LRESULT top = ::SendMessageW(list_, LB_GETTOPINDEX, 0, 0);
  const LRESULT height = ::SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0);
  if (top < 0 || height <= 0) return kNoRow;
  const std::size_t row = static_cast<std::size_t>(top) + static_cast<std::size_t>(y / height);
  return row < shown_.size ? row : kNoRow;
}

void Win32ListBox::followPointer(bool itemsChanged) {
  if (tip_ == nullptr || !pointer_) return;
  const std::size_t row = rowAt(pointer_->x, pointer_->y);
  if (row == hoveredRow_ && !itemsChanged) return;
  hoveredRow_ = row;
  showToolTipText();
}

void Win32ListBox::showToolTipText() {
  std::wstring text = hoveredRow_ == kNoRow
                          ? std::wstring()
                          : platform::toWide(itemToolTip(units_, unit_, hoveredRow_));
  TOOLINFOW tool = listTool(list_, text.data());
  ::SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // A row without a folder shows no tip, rather than the last row's.
  if (text.empty()) ::SendMessageW(tip_, TTM_POP, 0, 0);
}

// The tool tip learns where the pointer is from the list's own mouse
// messages, handed on here, rather than by subclassing the list itself.
void Win32ListBox::relayToToolTip(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      pointer_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      followPointer(false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: break;
    default: return;
  }
  MSG relayed{};
  relayed.hwnd = list_;
  relayed.message = message;
  relayed.wParam = wParam;
  relayed.lParam = lParam;
  relayed.time = static_cast<DWORD>(::GetMessageTime());
  relayed.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ClientToScreen(list_, &relayed.pt);
  ::SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

std::wstring Win32ListBox::rowText(std::size_t row) const {
  return platform::toWide(itemShownText(units_, texts_, unit_, row));
}

int Win32ListBox::rowWidth(std::size_t row) const {
  const std::wstring text = rowText(row);
  if (text.empty()) return 0;
  HDC dc = ::GetDC(list_);
  HGDIOBJ old = ::SelectObject(dc, font_);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(list_, dc);
  return size.cx + 2 * kTextMargin;
}

void Win32ListBox::draw(const DRAWITEMSTRUCT& item) const {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  // The items may have changed since the last refresh; a row that is gone
  // draws empty until the next one.
  const std::wstring text =
      item.itemID != static_cast<UINT>(-1) ? rowText(item.itemID) : std::wstring();
  ::SetTextColor(item.hDC, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : text_);
  ::SetBkColor(item.hDC, selected ? ::GetSysColor(COLOR_HIGHLIGHT) : back_);
  RECT area = item.rcItem;
  ::ExtTextOutW(item.hDC, area.left + kTextMargin, area.top, ETO_OPAQUE | ETO_CLIPPED, &area,
                text.c_str(), static_cast<UINT>(text.size()), nullptr);
  if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &area);
}

HBRUSH Win32ListBox::background(HDC dc) const {
  ::SetTextColor(dc, text_);
  ::SetBkColor(dc, back_);
  return backBrush_;
}

// A right-button release raises the unit's pointer event and is not passed
// on, so that the list opens no context menu of its own.
LRESULT CALLBACK Win32ListBox::listProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  auto* list = reinterpret_cast<Win32ListBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (list->tip_ != nullptr) list->relayToToolTip(message, wParam, lParam);
  // The keyboard's request (the Menu key, Shift+F10) raises the same event
  // over the current row, or the list's top left corner when it has none.
  if (message == WM_GETOBJECT) {
    if (const LRESULT answer = answerAccessibleObject(window, wParam, lParam)) return answer;
  }
  if (message == WM_CONTEXTMENU && lParam == -1) {
    RECT row{};
    const LRESULT current = ::SendMessageW(window, LB_GETCARETINDEX, 0, 0);
    if (current < 0 || ::SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(current),
                                      reinterpret_cast<LPARAM>(&row)) == LB_ERR)
      row = RECT{};
    POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    POINT screen = at;
    ::ClientToScreen(window, &screen);
    if (list->onRightRelease_)
      list->onRightRelease_(at.x, at.y, ::GetKeyState(VK_SHIFT) < 0 ? 1 : 0, screen);
    return 0;
  }
  if (message == WM_RBUTTONUP) {
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(window, &screen);
    if (list->onRightRelease_)
      list->onRightRelease_(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), modifierState(wParam),
                            screen);
    return 0;
  }
  const LRESULT result = ::CallWindowProcW(list->systemProcedure_, window, message, wParam, lParam);
  // Scrolling brings another row under a pointer that stays where it is.
  if (message == WM_VSCROLL || message == WM_MOUSEWHEEL || message == WM_KEYDOWN)
    list->followPointer(false);
  return result;
}

}  // namespace qm::kernel
