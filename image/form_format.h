// The window definition held in the form section. Integers are
// little-endian; a cstring is bytes up to and including a NUL; a counted text
// is a u32 byte count followed by that many bytes without a NUL.
//
// Section data:
//
//   FormHead (0x24 bytes)          unit count N, byte count of the rest
//   N u32                          unit IDs, in record order
//   N u32                          record offsets, from the record area's start
//   record area                    N unit records, back to back
//
// The first record offset is 0 and each next one is the previous plus 4 plus
// the previous record's size field; the last record ends at the section end.
//
// A unit record: RecordPrefix, name (cstring), comment (cstring), u32 zero,
// then for a menu item (unit type code 0x00010003):
//   u32 level, u32 state (bit 0 = hidden), caption (cstring),
//   i32 selection handler code offset (-1 = none), 16 zero bytes;
// for any other unit:
//   ControlPrefix, pointer data (its length given in the prefix), 5 zero
//   bytes, ControlFlags, E EventBinding, 20 zero bytes, then kind-specific
//   data up to the end of the record:
//     window             23 u32 style words, caption (counted), u32 zero
//     transparent label  7 u32 words, text (counted)
//     button             6 u32 words, caption (counted)
//     list box           14 u32 words, 2 zero bytes (no stored items)
//     drop object        nothing
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::form_format {

inline constexpr uint32_t kHeadMarker = 8;  // the head's first word

struct [[gnu::packed]] FormHead {
  uint32_t marker;  // kHeadMarker
  uint32_t windowId;
  uint32_t openWord08;
  uint32_t zero0C;
  uint32_t openWord10;
  uint32_t zero14[2];
  uint32_t unitCount;
  uint32_t byteCount;  // bytes after this field, to the end of the section
};
static_assert(sizeof(FormHead) == 0x24);
inline constexpr uint32_t kByteCountEnd = sizeof(FormHead);  // byteCount counts from here

struct [[gnu::packed]] RecordPrefix {
  uint32_t size;  // bytes of the record after this field
  uint32_t typeCode;
  std::byte zero[20];
};
static_assert(sizeof(RecordPrefix) == 0x1C);
inline constexpr uint32_t kRecordSizeFieldBytes = 4;

// After the menu item's caption.
struct [[gnu::packed]] MenuItemTail {
  int32_t selectionHandler;  // code offset, kNoHandler = none
  std::byte zero[16];
};
static_assert(sizeof(MenuItemTail) == 20);
inline constexpr int32_t kNoHandler = -1;
inline constexpr uint32_t kMenuStateHidden = 0x1;
// A check item: shows a check mark while its checked property is 1.
inline constexpr uint32_t kMenuStateCheckItem = 0x2;

struct [[gnu::packed]] ControlPrefix {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint32_t zero[3];
  uint32_t pointerDataLength;
};
static_assert(sizeof(ControlPrefix) == 32);
inline constexpr uint32_t kPointerGapBytes = 5;  // zero bytes after the pointer data

struct [[gnu::packed]] ControlFlags {
  uint32_t flags;
  uint32_t zero;
  uint32_t eventCount;
};
static_assert(sizeof(ControlFlags) == 12);
inline constexpr uint32_t kFlagShown = 0x1;

struct [[gnu::packed]] EventBinding {
  int32_t event;
  uint32_t handler;  // code offset
};
static_assert(sizeof(EventBinding) == 8);
inline constexpr uint32_t kEventsGapBytes = 20;  // zero bytes after the bindings

// Standard cursor numbers held in the pointer data.
inline constexpr uint32_t kCursorDefault = 0;
inline constexpr uint32_t kCursorHand = 32649;

inline constexpr int kWindowStyleWords = 23;
inline constexpr int kLabelWords = 7;
inline constexpr int kButtonWords = 6;
inline constexpr int kListBoxWords = 14;
inline constexpr uint32_t kListBoxTailBytes = 2;
// Word indexes of the list box's two colours (0x00BBGGRR).
inline constexpr int kListBoxFirstColour = 0x14 / 4;
inline constexpr int kListBoxSecondColour = 0x18 / 4;

}  // namespace qm::form_format
