// The drop target on Windows: the unit's window accepts files dropped from
// the shell (DragAcceptFiles) and is subclassed, so that its WM_DROPFILES
// becomes the drop delivery with the first dropped path.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/wide_text_win32.h"
#include "support/drop_target_view.h"

namespace qm::support {
namespace {

constexpr UINT_PTR kSubclassId = 0x51;  // one subclass of ours per window

// The window and unit of a registered target, packed into the subclass data.
DWORD_PTR packUnit(uint32_t window, uint32_t unit) {
  return static_cast<DWORD_PTR>(window) << 32 | unit;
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
  return fromWide(path);
}

LRESULT CALLBACK dropProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR target) {
  if (message == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(wParam);
    const std::optional<std::string> path = firstDroppedPath(drop);
    ::DragFinish(drop);
    const auto windowId = static_cast<uint32_t>(target >> 32);
    const auto unitId = static_cast<uint32_t>(target & 0xFFFFFFFFu);
    // A path that cannot be named in UTF-8 goes on as one holding a NUL
    // byte, which the delivery hands on as a path without a form.
    deliverDroppedPath(windowId, unitId, path ? std::string_view(*path) : std::string_view("", 1));
    return 0;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, dropProcedure, kSubclassId);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void watchForDrops(uint32_t window, uint32_t unit, void* view) {
  auto target = static_cast<HWND>(view);
  ::SetWindowSubclass(target, dropProcedure, kSubclassId, packUnit(window, unit));
  ::DragAcceptFiles(target, TRUE);
}

}  // namespace qm::support
