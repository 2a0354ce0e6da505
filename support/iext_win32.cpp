// The transparent label on Windows: a control of its own class that draws
// its text straight on the window. It paints no background (the window's
// shows through: WS_EX_TRANSPARENT has its siblings and the window drawn
// first) and takes no pointer input, as a caption label should.
#include <windows.h>

#include <string>

#include "platform/this_module_win32.h"
#include "platform/wide_text_win32.h"
#include "support/transparent_label_view.h"

namespace qm::support {
namespace {

constexpr wchar_t kLabelClass[] = L"QuillmarkTransparentLabel";
constexpr int kFontSlot = 0;  // the font WM_SETFONT gave, in the window's extra bytes

void paint(HWND label) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(label, &paint);
  const int length = ::GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  auto font = reinterpret_cast<HFONT>(::GetWindowLongPtrW(label, kFontSlot));
  HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  RECT area;
  ::GetClientRect(label, &area);
  ::DrawTextW(dc, text.c_str(), length, &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::EndPaint(label, &paint);
}

LRESULT CALLBACK labelProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: paint(label); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      ::SetWindowLongPtrW(label, kFontSlot, static_cast<LONG_PTR>(wParam));
      if (LOWORD(lParam)) ::InvalidateRect(label, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return ::GetWindowLongPtrW(label, kFontSlot);
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return ::DefWindowProcW(label, message, wParam, lParam);
  }
}

bool registerLabelClass(HINSTANCE instance) {
  WNDCLASSEXW labelClass{};
  labelClass.cbSize = sizeof labelClass;
  labelClass.lpfnWndProc = labelProcedure;
  labelClass.cbWndExtra = sizeof(LONG_PTR);
  labelClass.hInstance = instance;
  labelClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  labelClass.lpszClassName = kLabelClass;
  return ::RegisterClassExW(&labelClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

void* createTransparentLabel(void* parent, const qm_unit_view_info* info) {
  const HINSTANCE instance = platform::thisModule();
  if (!registerLabelClass(instance)) return nullptr;
  return ::CreateWindowExW(
      WS_EX_TRANSPARENT | WS_EX_NOPARENTNOTIFY, kLabelClass, platform::toWide(info->text).c_str(),
      WS_CHILD | (info->shown ? WS_VISIBLE : 0), info->left, info->top, info->width, info->height,
      static_cast<HWND>(parent), nullptr, instance, nullptr);
}

}  // namespace qm::support
