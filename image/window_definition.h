// The window definition as data: the form section's window and its units
// (the window's own unit, its menu items and its controls), one record each.
// The byte layout is described in form_format.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "image/form_format.h"
#include "base/result.h"

namespace qm {

struct EventBinding {
  int32_t event = 0;     // numbered per unit kind; negative numbers occur
  uint32_t handler = 0;  // code offset of the handler's routine cell
  bool operator==(const EventBinding&) const = default;
};

struct MenuItem {
  uint32_t level = 0;  // 0 = top-level menu; 1 = item of the nearest level-0 entry
  // form_format::kMenuStateHidden: kept off the menu bar;
  // form_format::kMenuStateCheckItem: a check item.
  uint32_t state = 0;
  std::string caption;                                 // GBK
  int32_t selectionHandler = form_format::kNoHandler;  // code offset, or none
  bool hidden() const { return (state & form_format::kMenuStateHidden) != 0; }
  bool checkItem() const { return (state & form_format::kMenuStateCheckItem) != 0; }
  bool operator==(const MenuItem&) const = default;
};

// Kind-specific data, by unit kind.
struct WindowData {
  std::array<uint32_t, form_format::kWindowStyleWords> style{};
  std::string caption;  // GBK
  bool operator==(const WindowData&) const = default;
};
struct LabelData {
  std::array<uint32_t, form_format::kLabelWords> words{};
  std::string text;  // GBK
  bool operator==(const LabelData&) const = default;
};
struct ButtonData {
  std::array<uint32_t, form_format::kButtonWords> words{};
  std::string caption;  // GBK
  bool operator==(const ButtonData&) const = default;
};
struct ListBoxData {
  std::array<uint32_t, form_format::kListBoxWords> words{};
  // Colours in the 0x00BBGGRR form.
  uint32_t firstColour() const { return words[form_format::kListBoxFirstColour]; }
  uint32_t secondColour() const { return words[form_format::kListBoxSecondColour]; }
  bool operator==(const ListBoxData&) const = default;
};
// The drop object stores nothing of its own.
struct NoKindData {
  bool operator==(const NoKindData&) const = default;
};
// The data of a unit kind this library does not know, kept as stored.
struct OpaqueKindData {
  std::vector<std::byte> bytes;
  bool operator==(const OpaqueKindData&) const = default;
};
using KindData =
    std::variant<NoKindData, WindowData, LabelData, ButtonData, ListBoxData, OpaqueKindData>;

// The window itself or a control.
struct Control {
  // The window: its outer frame on the screen. A control: its rectangle in
  // the window's client area; negative values occur.
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  // A u32 standard cursor number (form_format::kCursor*).
  std::vector<std::byte> pointerData;
  uint32_t flags = form_format::kFlagShown;
  std::vector<EventBinding> events;
  KindData kindData;

  bool shown() const { return (flags & form_format::kFlagShown) != 0; }
  // The standard cursor number; the default arrow when the pointer data is
  // not one u32.
  uint32_t cursor() const;
  bool operator==(const Control&) const = default;
};

// The pointer data for a standard cursor.
std::vector<std::byte> cursorPointerData(uint32_t cursor);

struct UnitRecord;
// A control's unit record: its rectangle, standard cursor, flags, events and
// kind data.
UnitRecord controlRecord(uint32_t id, uint32_t typeCode, std::string name, int32_t left,
                         int32_t top, int32_t width, int32_t height, uint32_t cursor,
                         uint32_t flags, std::vector<EventBinding> events, KindData kindData);

struct UnitRecord {
  uint32_t id = 0;
  uint32_t typeCode = 0;  // QM_TYPE_*: high half library (from 1), low half kind
  std::string name;       // GBK; empty for the window's own unit and menu items
  std::string comment;
  // A MenuItem exactly when typeCode is QM_TYPE_MENU_ITEM.
  std::variant<MenuItem, Control> body;
  bool operator==(const UnitRecord&) const = default;
};

struct WindowDefinition {
  uint32_t windowId = 0;
  // Head words whose meaning the definition does not use; stored as given.
  uint32_t openWord08 = 0;
  uint32_t openWord10 = 0;
  // The window's own unit first, then the menu items in menu order, then the
  // controls.
  std::vector<UnitRecord> units;

  // Null when no unit has that ID.
  const UnitRecord* find(uint32_t unitId) const;

  // Reads the form section's data. `base` is its image offset, shown in the
  // messages.
  static Result<WindowDefinition> parse(std::span<const std::byte> formData, uint64_t base = 0);
  bool operator==(const WindowDefinition&) const = default;
};

// The form section's data. Fails on a text with a NUL inside a cstring, a
// body that does not match the unit type code, or sizes past 32 bits.
Result<std::vector<std::byte>> writeWindowDefinition(const WindowDefinition& definition);

}  // namespace qm
