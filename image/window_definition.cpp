/*
 * Converts a window definition between its form-section bytes and its units, in both directions.
 * The bytes are a head, an array of unit IDs, an array of record offsets and then the records,
 * each behind its own size. WindowDefinition::parse() first proves that offsets and sizes describe
 * one gapless layout, then hands each record to readRecord(), which picks the menu or control
 * reader by type code. writeWindowDefinition() builds the records first, since the head and
 * offsets depend on their sizes. Reader and writer mirror each other field by field, so a format
 * change has to be made in both.
 */
#include "image/window_definition.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "image/byte_reader.h"
#include "image/byte_writer.h"
#include "image/try.h"
#include "runtime/runtime_abi.h"

namespace qm {

namespace ff = form_format;

// Takes the pointer data as a little-endian number: bytes 02 7F 00 00 give 0x7F02. Data of another
// length, including none, counts as the default cursor.
uint32_t Control::cursor() const {
  if (pointerData.size() != 4) return ff::kCursorDefault;
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = (value << 8) | std::to_integer<uint32_t>(pointerData[i]);
  return value;
}

// Makes the four-byte pointer data that Control::cursor() turns back into a number.
std::vector<std::byte> cursorPointerData(uint32_t cursor) {
  ByteWriter out;
  out.u32(cursor);
  return std::move(out).take();
}

// Builds a control unit with an empty comment. The kind data is not compared with the type code
// here; writeRecord() refuses a pair that does not match.
UnitRecord controlRecord(uint32_t id, uint32_t typeCode, std::string name, int32_t left,
                         int32_t top, int32_t width, int32_t height, uint32_t cursor,
                         uint32_t flags, std::vector<EventBinding> events, KindData kindData) {
  Control body;
  body.left = left;
  body.top = top;
  body.width = width;
  body.height = height;
  body.pointerData = cursorPointerData(cursor);
  body.flags = flags;
  body.events = std::move(events);
  body.kindData = std::move(kindData);
  return {id, typeCode, std::move(name), "", std::move(body)};
}

// Searches in stored order, so the first unit wins if an ID occurs twice; null when there is none.
// The pointer leads into `units` and must not be kept across changes to that list.
const UnitRecord* WindowDefinition::find(uint32_t unitId) const {
  auto found =
      std::find_if(units.begin(), units.end(), [&](const UnitRecord& u) { return u.id == unitId; });
  return found == units.end() ? nullptr : &*found;
}

namespace {

template <class T, class Variant>
struct AlternativeIndex;
// Finds the position of T among the variant's alternatives at compile time, giving the number that
// index() returns when the variant holds a T.
template <class T, class... Alternatives>
struct AlternativeIndex<T, std::variant<Alternatives...>> {
  // The fold visits the alternatives in order and adds 1 for each one before the match. If T is
  // third, the additions are 1, 1, 0 and then zeros, so the value is 2; a T that is absent gives
  // the number of alternatives.
  static constexpr size_t value = [] {
    size_t index = 0;
    bool found = false;
    ((found = found || std::is_same_v<T, Alternatives>, index += found ? 0 : 1), ...);
    return index;
  }();
};

// The kind-specific data each unit type code carries, as its KindData index.
template <class T>
constexpr size_t kindIndex() {
  return AlternativeIndex<T, KindData>::value;
}
// Pins both ends of the variant's order. Index 0 is also what a default-constructed KindData
// holds.
static_assert(kindIndex<NoKindData>() == 0 && kindIndex<OpaqueKindData>() == 5);
// Reader and writer both rely on this mapping. A type code without a case is kept as opaque bytes,
// so a new kind needs a case here as well as a branch in readKindData() and in writeKindData().
// Menu items are handled before either caller gets here.
size_t expectedKind(uint32_t typeCode) {
  switch (typeCode) {
    case QM_TYPE_WINDOW: return kindIndex<WindowData>();
    case QM_TYPE_TRANSPARENT_LABEL: return kindIndex<LabelData>();
    case QM_TYPE_BUTTON: return kindIndex<ButtonData>();
    case QM_TYPE_LIST_BOX: return kindIndex<ListBoxData>();
    case QM_TYPE_DROP_OBJECT: return kindIndex<NoKindData>();
    default: return kindIndex<OpaqueKindData>();
  }
}

// Fills the array in stored order and stops at the first word that cannot be read; QM_TRY assigns
// through the reference.
template <size_t N>
Status readWords(ByteCursor& cursor, std::array<uint32_t, N>& words, std::string_view what) {
  for (uint32_t& word : words) {
    QM_TRY(word, cursor.u32(what));
  }
  return success();
}

// Expects a reader that covers the kind data and nothing else. The structured kinds finish with
// atEnd(), so leftover bytes are an error and not silently lost on the next write.
Result<KindData> readKindData(const ByteReader& reader, uint32_t typeCode) {
  ByteCursor cursor(reader, 0);
  switch (expectedKind(typeCode)) {
    // The braces are needed: QM_TRY declares a variable in the enclosing scope, and a later case
    // label may not jump past its initialization.
    case kindIndex<WindowData>(): {
      WindowData data;
      QM_CHECK(readWords(cursor, data.style, "window style word"));
      QM_TRY(data.caption, cursor.countedText("window caption"));
      QM_CHECK(cursor.zeros(4, "word after the window caption"));
      QM_CHECK(cursor.atEnd("window data"));
      return KindData(std::move(data));
    }
    case kindIndex<LabelData>(): {
      LabelData data;
      QM_CHECK(readWords(cursor, data.words, "label word"));
      QM_TRY(data.text, cursor.countedText("label text"));
      QM_CHECK(cursor.atEnd("label data"));
      return KindData(std::move(data));
    }
    case kindIndex<ButtonData>(): {
      ButtonData data;
      QM_CHECK(readWords(cursor, data.words, "button word"));
      QM_TRY(data.caption, cursor.countedText("button caption"));
      QM_CHECK(cursor.atEnd("button data"));
      return KindData(std::move(data));
    }
    case kindIndex<ListBoxData>(): {
      ListBoxData data;
      QM_CHECK(readWords(cursor, data.words, "list box word"));
      QM_CHECK(cursor.zeros(ff::kListBoxTailBytes, "list box item bytes"));
      QM_CHECK(cursor.atEnd("list box data"));
      return KindData(std::move(data));
    }
    case kindIndex<NoKindData>():
      QM_CHECK(cursor.atEnd("drop object record's end"));
      return KindData(NoKindData{});
    default: {
      // Copies the whole block, so an unknown kind is written back unchanged and does not depend
      // on the input's lifetime.
      auto all = reader.block();
      return KindData(OpaqueKindData{{all.begin(), all.end()}});
    }
  }
}

// Menu items have no geometry, flags or event list. Their caption ends with a NUL, unlike the
// counted captions of windows and buttons.
Result<MenuItem> readMenuItem(ByteCursor& cursor) {
  MenuItem item;
  QM_TRY(item.level, cursor.u32("menu level"));
  QM_TRY(item.state, cursor.u32("menu state"));
  QM_TRY(item.caption, cursor.cstring("menu caption"));
  QM_TRY(item.selectionHandler, cursor.i32("menu selection handler"));
  QM_CHECK(cursor.zeros(16, "bytes after the menu handler"));
  QM_CHECK(cursor.atEnd("menu item record's end"));
  return item;
}

// `cursor` walks through the same record that `reader` addresses by offset. The reader is used to
// look back at reserved words inside a structure that the cursor has already passed.
Result<Control> readControl(const ByteReader& reader, ByteCursor& cursor, uint32_t typeCode) {
  Control control;
  // Taken before the read, because the read moves the cursor past the structure whose reserved
  // words are checked next.
  const uint64_t prefixAt = cursor.position();
  QM_TRY(auto prefix, cursor.read<ff::ControlPrefix>("unit geometry"));
  QM_CHECK(reader.zeros(prefixAt + offsetof(ff::ControlPrefix, zero), sizeof prefix.zero,
                        "words after the geometry"));
  control.left = prefix.left;
  control.top = prefix.top;
  control.width = prefix.width;
  control.height = prefix.height;
  QM_TRY(auto pointer, cursor.bytes(prefix.pointerDataLength,
                                    "pointer data of " + hex(prefix.pointerDataLength) + " bytes"));
  control.pointerData.assign(pointer.begin(), pointer.end());
  QM_CHECK(cursor.zeros(ff::kPointerGapBytes, "bytes after the pointer data"));
  const uint64_t flagsAt = cursor.position();
  QM_TRY(auto flags, cursor.read<ff::ControlFlags>("unit flags"));
  QM_CHECK(reader.zeros(flagsAt + offsetof(ff::ControlFlags, zero), 4, "word after the flags"));
  control.flags = flags.flags;
  const uint64_t eventsAt = cursor.position();
  // Tests the whole array before the loop, so an oversized count is reported at the count's own
  // position and no bindings are collected for it.
  if (!reader.fitsArray(eventsAt, flags.eventCount, sizeof(ff::EventBinding))) {
    return reader.pastEnd("event count " + hex(flags.eventCount),
                          flagsAt + offsetof(ff::ControlFlags, eventCount));
  }
  for (uint32_t i = 0; i < flags.eventCount; ++i) {
    QM_TRY(auto binding, cursor.read<ff::EventBinding>("event binding"));
    control.events.push_back({binding.event, binding.handler});
  }
  QM_CHECK(cursor.zeros(ff::kEventsGapBytes, "bytes after the event bindings"));
  const uint64_t kindAt = cursor.position();
  // The rest of the record belongs to the kind data and may be empty, as for a drop object. Adding
  // `kindAt` to the base keeps reported positions relative to the same origin.
  const ByteReader kindReader(reader.block().subspan(kindAt), "the unit's kind data",
                              reader.base() + kindAt);
  QM_TRY(control.kindData, readKindData(kindReader, typeCode));
  return control;
}

// The record starts at its size field, which RecordPrefix includes. The ID is passed in because it
// is stored in the head's array and not in the record.
Result<UnitRecord> readRecord(const ByteReader& reader, uint32_t unitId) {
  UnitRecord unit;
  unit.id = unitId;
  QM_TRY(auto prefix, reader.read<ff::RecordPrefix>(0, "record head"));
  QM_CHECK(reader.zeros(offsetof(ff::RecordPrefix, zero), sizeof prefix.zero,
                        "bytes after the unit type code"));
  unit.typeCode = prefix.typeCode;
  ByteCursor cursor(reader, sizeof(ff::RecordPrefix));
  QM_TRY(unit.name, cursor.cstring("unit name"));
  QM_TRY(unit.comment, cursor.cstring("unit comment"));
  QM_CHECK(cursor.zeros(4, "word after the comment"));
  // The type code alone decides how the rest is read, which is why writeRecord() insists that body
  // and type code agree.
  if (unit.typeCode == QM_TYPE_MENU_ITEM) {
    QM_TRY(unit.body, readMenuItem(cursor));
  } else {
    QM_TRY(unit.body, readControl(reader, cursor, unit.typeCode));
  }
  return unit;
}

}  // namespace

// `base` is the position of the form data in the enclosing image, so that errors can name image
// offsets; it does not affect what is read.
Result<WindowDefinition> WindowDefinition::parse(std::span<const std::byte> formData,
                                                 uint64_t base) {
  const ByteReader reader(formData, "the form section", base);
  QM_TRY(auto head, reader.read<ff::FormHead>(0, "form head"));
  if (head.marker != ff::kHeadMarker) {
    return reader.at("form head word " + hex(head.marker), 0, "is not 8");
  }
  QM_CHECK(reader.zeros(offsetof(ff::FormHead, zero0C), 4, "form head word 0xc"));
  QM_CHECK(
      reader.zeros(offsetof(ff::FormHead, zero14), sizeof head.zero14, "form head bytes 0x14"));
  // The count covers what follows its own field: both arrays and the records, the same sum the
  // writer calls `rest`.
  if (head.byteCount != reader.size() - ff::kByteCountEnd) {
    return reader.at("form byte count " + hex(head.byteCount), offsetof(ff::FormHead, byteCount),
                     "disagrees with the section size (" + hex(reader.size()) + ")");
  }
  const uint32_t count = head.unitCount;
  // Each unit takes 8 bytes before the records, 4 for its ID and 4 for its offset. Both loops
  // below rely on this check.
  if (!reader.fitsArray(sizeof(ff::FormHead), count, 8)) {
    return reader.pastEnd("unit count " + hex(count), offsetof(ff::FormHead, unitCount));
  }

  WindowDefinition definition;
  definition.windowId = head.windowId;
  definition.openWord08 = head.openWord08;
  definition.openWord10 = head.openWord10;
  const uint64_t idsAt = sizeof(ff::FormHead);
  // For four units the offsets start 16 bytes after the IDs and the records 32 bytes after them.
  // The 64-bit products cannot wrap for a 32-bit count.
  const uint64_t offsetsAt = idsAt + 4 * uint64_t{count};
  const uint64_t area = idsAt + 8 * uint64_t{count};
  // The offsets and the size fields must describe one layout before any
  // record is read.
  std::vector<uint64_t> recordsAt;
  // Where the next record has to start, relative to `area`. Sizes 0x20 and 0x30 with their 4-byte
  // size fields require offsets 0 and 0x24 and an end at 0x58, so gaps, overlaps and reordered
  // records are refused.
  uint64_t expected = 0;
  for (uint32_t i = 0; i < count; ++i) {
    QM_TRY(uint32_t id, reader.u32(idsAt + 4 * uint64_t{i}, "unit ID"));
    const uint64_t offsetAt = offsetsAt + 4 * uint64_t{i};
    QM_TRY(uint32_t offset, reader.u32(offsetAt, "record offset"));
    if (offset != expected) {
      return reader.at("record offset " + hex(offset) + " of unit " + hex(id), offsetAt,
                       "disagrees with the record sizes (expected " + hex(expected) + ")");
    }
    QM_TRY(uint32_t size, reader.u32(area + offset, "record size of unit " + hex(id)));
    recordsAt.push_back(area + offset);
    expected += ff::kRecordSizeFieldBytes + uint64_t{size};
  }
  // Refuses bytes after the last record. With no units the section must end right after the head.
  if (area + expected != reader.size()) {
    return reader.at("the records", area,
                     "end at " + hex(base + area + expected) +
                         ", not at the end of the form section (" + hex(base + reader.size()) +
                         ")");
  }
  for (uint32_t i = 0; i < count; ++i) {
    QM_TRY(uint32_t id, reader.u32(idsAt + 4 * uint64_t{i}, "unit ID"));
    // The last record runs to the end of the section, which the check above has shown to be its
    // real end.
    const uint64_t end = i + 1 < count ? recordsAt[i + 1] : reader.size();
    QM_TRY(auto bytes, reader.bytes(recordsAt[i], end - recordsAt[i], "record of unit " + hex(id)));
    const ByteReader record(bytes, "the record of unit " + hex(id), base + recordsAt[i]);
    QM_TRY(auto unit, readRecord(record, id));
    definition.units.push_back(std::move(unit));
  }
  return definition;
}

namespace {

// A NUL inside the text would end it early on reading: "a", NUL, "b" would come back as "a" and
// shift the fields after it.
Status checkCstring(std::string_view text, std::string_view what) {
  if (text.find('\0') != std::string_view::npos) return Error{std::string(what) + " holds a NUL"};
  return success();
}

// Sizes are stored in 32 bits; this check goes before the casts that would otherwise cut them
// short. 0xFFFFFFFF still passes.
Status checkSize(uint64_t size, std::string_view what) {
  if (size > std::numeric_limits<uint32_t>::max())
    return Error{std::string(what) + " is larger than 4 GiB"};
  return success();
}

// Writes no terminator: "Sample" becomes the count 6 and six bytes. Callers check the size first
// because the cast would drop its upper half.
void countedText(ByteWriter& out, std::string_view text) {
  out.u32(static_cast<uint32_t>(text.size()));
  out.text(text);
}

template <size_t N>
void words(ByteWriter& out, const std::array<uint32_t, N>& values) {
  for (uint32_t value : values) out.u32(value);
}

// Picks the layout by the alternative held, which writeRecord() has already matched to the type
// code. NoKindData takes none of the branches and writes nothing.
Status writeKindData(ByteWriter& out, const KindData& data) {
  if (auto* window = std::get_if<WindowData>(&data)) {
    QM_CHECK(checkSize(window->caption.size(), "window caption"));
    words(out, window->style);
    countedText(out, window->caption);
    out.u32(0);
  } else if (auto* label = std::get_if<LabelData>(&data)) {
    QM_CHECK(checkSize(label->text.size(), "label text"));
    words(out, label->words);
    countedText(out, label->text);
  } else if (auto* button = std::get_if<ButtonData>(&data)) {
    QM_CHECK(checkSize(button->caption.size(), "button caption"));
    words(out, button->words);
    countedText(out, button->caption);
  } else if (auto* list = std::get_if<ListBoxData>(&data)) {
    words(out, list->words);
    out.zeros(ff::kListBoxTailBytes);
  } else if (auto* opaque = std::get_if<OpaqueKindData>(&data)) {
    out.append(opaque->bytes);
  }
  return success();
}

// Returns the record without its size field, which writeWindowDefinition() puts in front. Checks
// here keep out contents that readRecord() would refuse or read differently.
Result<std::vector<std::byte>> writeRecord(const UnitRecord& unit) {
  const std::string named = "unit " + hex(unit.id);
  QM_CHECK(checkCstring(unit.name, named + " name"));
  QM_CHECK(checkCstring(unit.comment, named + " comment"));
  ByteWriter out;
  out.u32(unit.typeCode);
  out.zeros(sizeof(ff::RecordPrefix::zero));
  out.cstring(unit.name);
  out.cstring(unit.comment);
  out.u32(0);
  if (auto* item = std::get_if<MenuItem>(&unit.body)) {
    if (unit.typeCode != QM_TYPE_MENU_ITEM)
      return Error{named + " is a menu item of another type code"};
    QM_CHECK(checkCstring(item->caption, named + " caption"));
    out.u32(item->level);
    out.u32(item->state);
    out.cstring(item->caption);
    out.i32(item->selectionHandler);
    out.zeros(16);
    return std::move(out).take();
  }
  const Control& control = std::get<Control>(unit.body);
  if (unit.typeCode == QM_TYPE_MENU_ITEM)
    return Error{named + " is a menu item without menu fields"};
  // The reader chooses the layout from the type code, so label data under a button's code would be
  // read back as button data.
  if (control.kindData.index() != expectedKind(unit.typeCode)) {
    return Error{named + " carries kind data of another unit kind"};
  }
  QM_CHECK(checkSize(control.pointerData.size(), named + " pointer data"));
  QM_CHECK(checkSize(control.events.size(), named + " event list"));
  out.i32(control.left);
  out.i32(control.top);
  out.i32(control.width);
  out.i32(control.height);
  out.zeros(sizeof(ff::ControlPrefix::zero));
  out.u32(static_cast<uint32_t>(control.pointerData.size()));
  out.append(control.pointerData);
  out.zeros(ff::kPointerGapBytes);
  out.u32(control.flags);
  // The reserved word between flags and event count, which readControl() requires to be zero.
  out.u32(0);
  out.u32(static_cast<uint32_t>(control.events.size()));
  for (const EventBinding& binding : control.events) {
    out.i32(binding.event);
    out.u32(binding.handler);
  }
  out.zeros(ff::kEventsGapBytes);
  QM_CHECK(writeKindData(out, control.kindData));
  return std::move(out).take();
}

}  // namespace

Result<std::vector<std::byte>> writeWindowDefinition(const WindowDefinition& definition) {
  std::vector<std::vector<std::byte>> records;
  for (const UnitRecord& unit : definition.units) {
    QM_TRY(auto record, writeRecord(unit));
    records.push_back(std::move(record));
  }
  // Both arrays take 8 bytes per unit; each record then adds its size field and its bytes.
  uint64_t rest = 8 * uint64_t{records.size()};
  for (const auto& record : records) rest += ff::kRecordSizeFieldBytes + record.size();
  // Bounding the total also bounds the unit count, the offsets and the record sizes, so the 32-bit
  // casts below lose nothing.
  QM_CHECK(checkSize(rest + ff::kByteCountEnd, "the window definition"));

  ByteWriter out;
  out.u32(ff::kHeadMarker);
  out.u32(definition.windowId);
  out.u32(definition.openWord08);
  out.u32(0);
  out.u32(definition.openWord10);
  out.zeros(sizeof(ff::FormHead::zero14));
  out.u32(static_cast<uint32_t>(records.size()));
  out.u32(static_cast<uint32_t>(rest));
  for (const UnitRecord& unit : definition.units) out.u32(unit.id);
  // Offsets count from the first record, not from the section start, and include the size fields;
  // parse() recomputes the same running sum and compares.
  uint64_t offset = 0;
  for (const auto& record : records) {
    out.u32(static_cast<uint32_t>(offset));
    offset += ff::kRecordSizeFieldBytes + record.size();
  }
  for (const auto& record : records) {
    out.u32(static_cast<uint32_t>(record.size()));
    out.append(record);
  }
  return std::move(out).take();
}

}  // namespace qm
