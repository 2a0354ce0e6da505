// A list box of the Win32 view: a virtual, owner-drawn LISTBOX (LBS_NODATA |
// LBS_OWNERDRAWFIXED). The window system keeps only the item count; the
// items stay in the unit model and each row is drawn from there when it is on
// screen, so a list of a million items costs no per-item window memory and
// appending costs only the new rows. The row under the pointer shows its
// item's folder as its tool tip (item_folder_text.h), as in the Qt view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kernel/core/text_catalogue.h"
#include "kernel/core/unit_model.h"

namespace qm::kernel {

class Win32ListBox {
 public:
  // Raised for a right-button release over the list: the position in the
  // list's client area, the modifier state (shift 1, control 2, alt 4) and
  // the position on the screen.
  using RightRelease = std::function<void(int32_t x, int32_t y, int32_t modifiers, POINT screen)>;

  // A child of `parent` with control identifier `controlId`, at the unit's
  // stored rectangle, rows `rowHeight` pixels high in `font`.
  Win32ListBox(const UnitModel& units, const TextCatalogue& texts, const UnitDescription& unit,
               HWND parent, UINT controlId, HFONT font, int rowHeight, RightRelease onRightRelease);
  ~Win32ListBox();
  // Another font and row height (the window's DPI changed).
  void setFont(HFONT font, int rowHeight);
  Win32ListBox(const Win32ListBox&) = delete;
  Win32ListBox& operator=(const Win32ListBox&) = delete;

  HWND handle() const { return list_; }
  // The number of rows the window system has been told about.
  std::size_t shownCount() const { return shown_.size; }

  // Brings the row count up to the unit model: appended items only grow the
  // count, anything else starts the list afresh. The rows' width, which the
  // horizontal scroll bar follows, is the first row's, as a list of uniform
  // rows measures it. Window thread.
  void refresh();
  // WM_DRAWITEM for one of its rows.
  void draw(const DRAWITEMSTRUCT& item) const;
  // WM_CTLCOLORLISTBOX: the stored background below the rows.
  HBRUSH background(HDC dc) const;
  // The text of a row as it is drawn; empty for a row that is gone.
  std::wstring rowText(std::size_t row) const;
  COLORREF textColour() const { return text_; }
  COLORREF backColour() const { return back_; }
  // The tool tip control of the rows; null where the system has no tool
  // tips to give (the common controls are not loaded).
  HWND toolTip() const { return tip_; }

 private:
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  int rowWidth(std::size_t row) const;
  void createToolTip(HWND parent);
  // The shown row at a point of the client area, kNoRow for none.
  std::size_t rowAt(int x, int y) const;
  // The tool tip's text follows the row under the pointer's last place in
  // the list, which the pointer, scrolling and (with `itemsChanged`) the
  // items change.
  void followPointer(bool itemsChanged);
  void showToolTipText();
  void relayToToolTip(UINT message, WPARAM wParam, LPARAM lParam);
  // The list box's own procedure, which every message but the right-button
  // release goes on to.
  static LRESULT CALLBACK listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const UnitModel& units_;
  const TextCatalogue& texts_;
  uint32_t unit_;
  HWND list_ = nullptr;
  WNDPROC systemProcedure_ = nullptr;
  COLORREF text_;
  COLORREF back_;
  HBRUSH backBrush_ = nullptr;
  HFONT font_ = nullptr;
  RightRelease onRightRelease_;
  ListVersion shown_;
  HWND tip_ = nullptr;
  std::optional<POINT> pointer_;  // where the pointer last moved in the list
  std::size_t hoveredRow_ = kNoRow;
};

}  // namespace qm::kernel
