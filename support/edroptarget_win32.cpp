// The drop target on Windows: the unit's window accepts files dropped from
// the shell (DragAcceptFiles) and is subclassed through its window
// procedure, so that its WM_DROPFILES becomes the drop delivery with the
// first dropped path, even in an elevated window. (Not with the common controls' subclass calls: a
// host without a window loads this module too, and never the common
// controls.)
#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/wide_text_win32.h"
#include "support/drop_target_view.h"

namespace qm::support {
namespace {

// What the subclassed window keeps, as two window properties: the window
// and unit of its registration, packed, and the procedure it had before.
constexpr wchar_t kTargetProperty[] = L"QuillmarkDropTarget";
constexpr wchar_t kProcedureProperty[] = L"QuillmarkDropTargetProcedure";

HANDLE packUnit(uint32_t window, uint32_t unit) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(window) << 32 | unit);
}

// The first dropped path in UTF-8, or nothing when it has no exact UTF-8
// form (an unpaired surrogate, which a conversion would turn into U+FFFD and
// so name another file).
std::optional<std::string> firstDroppedPath(HDROP drop) {
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring path(length + 1, L'\0');
  if (::DragQueryFileW(drop, 0, path.data(), length + 1) != length) return std::nullopt;
  path.resize(length);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const wchar_t unit = path[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
        path[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) return std::nullopt;
  }
  return platform::fromWide(path);
}

LRESULT CALLBACK dropProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(::GetPropW(window, kProcedureProperty));
  if (message == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(wParam);
    const std::optional<std::string> path = firstDroppedPath(drop);
    ::DragFinish(drop);
    const auto target = reinterpret_cast<uintptr_t>(::GetPropW(window, kTargetProperty));
    // A path that cannot be named in UTF-8 goes on as one holding a NUL
    // byte, which the delivery hands on as a path without a form.
    deliverDroppedPath(static_cast<uint32_t>(target >> 32),
                       static_cast<uint32_t>(target & 0xFFFFFFFFu),
                       path ? std::string_view(*path) : std::string_view("", 1));
    return 0;
  }
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::RemovePropW(window, kProcedureProperty);
    ::RemovePropW(window, kTargetProperty);
  }
  return ::CallWindowProcW(previous, window, message, wParam, lParam);
}

}  // namespace

void watchForDrops(uint32_t window, uint32_t unit, void* view) {
  auto target = static_cast<HWND>(view);
  ::SetPropW(target, kTargetProperty, packUnit(window, unit));
  if (::GetPropW(target, kProcedureProperty) == nullptr) {
    const LONG_PTR previous = ::GetWindowLongPtrW(target, GWLP_WNDPROC);
    ::SetPropW(target, kProcedureProperty, reinterpret_cast<HANDLE>(previous));
    ::SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dropProcedure));
  }
  ::DragAcceptFiles(target, TRUE);
  // An elevated window still takes drops from the shell, which runs at a
  // lower integrity level: the messages of a shell drop pass the system's
  // filter for this window (WM_COPYGLOBALDATA, 0x0049, carries the drop's
  // data and has no name in the headers).
  constexpr UINT kCopyGlobalData = 0x0049;
  for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalData})
    ::ChangeWindowMessageFilterEx(target, message, MSGFLT_ALLOW, nullptr);
}

}  // namespace qm::support
