/*
 * Checks the window definition from two sides: as the bytes the writer makes of it and as the
 * records themselves. The size tests read the stored form with recordSizes, a small reader of
 * their own that does not go through WindowDefinition::parse, while another test parses the bytes
 * and compares the whole definition. The remaining tests look up units by position or ID and
 * compare texts, geometry, colours and events with values written out here. They share the
 * constant kHandlers and build a fresh definition each time.
 */
#include "app/definition/program_window.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "image/testing/test_image.h"
#include "app/definition/program_ids.h"
#include "runtime/runtime_abi.h"

namespace qm {
namespace {

using testing::getU32;

// Seven different offsets, so two handlers bound the wrong way round cannot pass the event test.
constexpr HandlerOffsets kHandlers{0x100, 0x104, 0x108, 0x10C, 0x110, 0x114, 0x118};

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void; after a failed
// write the caller gets an empty vector.
std::vector<std::byte> written(const WindowDefinition& definition) {
  auto bytes = writeWindowDefinition(definition);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message;
  return bytes.ok() ? *bytes : std::vector<std::byte>{};
}

// Sizes of the records as stored, size field included, in ID-list order.
std::vector<uint32_t> recordSizes(const std::vector<std::byte>& form) {
  // The form has the unit count at 0x1C, then from 0x24 one ID and one offset of four bytes for
  // each unit, and then the records. With 13 units the records start at 0x24 + 104 = 0x8C.
  const uint32_t count = getU32(form, 0x1C);
  const uint32_t area = 0x24 + 8 * count;
  std::vector<uint32_t> sizes;
  // The offsets follow the IDs and count from the start of the record area. A record's length word
  // leaves itself out, hence the added 4.
  for (uint32_t i = 0; i < count; ++i)
    sizes.push_back(4 + getU32(form, area + getU32(form, 0x24 + 4 * count + 4 * i)));
  return sizes;
}

TEST(ProgramWindow, RecordsHaveTheirGoldenSizes) {
  const auto form = written(programWindowDefinition(kHandlers));
  // The folder item and the trash item after "清空" are this port's; the
  // rest is the original's.
  EXPECT_EQ(recordSizes(form),
            (std::vector<uint32_t>{224, 67, 67, 82, 75, 158, 160, 185, 152, 172, 172, 180, 124}));
  // The two added items bring records of 82 and 75 bytes and 16 bytes of list entries, 8 for each:
  // 1785 + 173 = 1958 bytes in all.
  EXPECT_EQ(form.size(), 0x6F9u + 82 + 75 + 16);
  // The word at 0x20 counts what follows the 0x24 header bytes.
  EXPECT_EQ(getU32(form, 0x20), 0x6F9u + 82 + 75 + 16 - 0x24);
}

// The caption grows from 9 to 14 bytes, and exactly those 5 show up in the window's record (224 to
// 229) and in the section (0x6F9 to 0x6FE), so the records are not padded to a boundary.
TEST(ProgramWindow, AFourteenByteCaptionGivesTheLongerSection) {
  WindowDefinition definition = programWindowDefinition(kHandlers);
  std::get<WindowData>(std::get<Control>(definition.units[0].body).kindData).caption =
      "QuillmarkQuill";
  const auto form = written(definition);
  EXPECT_EQ(form.size(), 0x6FEu + 82 + 75 + 16);
  EXPECT_EQ(getU32(form, 0x20), 0x6DAu + 82 + 75 + 16);
  EXPECT_EQ(recordSizes(form)[0], 229u);
}

// A round trip cannot see a mistake that writer and parser share; the size tests above, which read
// the bytes directly, help to cover that.
TEST(ProgramWindow, ReadsBackAsWritten) {
  const WindowDefinition definition = programWindowDefinition(kHandlers);
  auto read = WindowDefinition::parse(written(definition));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(*read, definition);
}

std::string gbk(std::string_view utf8) {
  auto converted = platform::utf8ToGbk(utf8);
  EXPECT_TRUE(converted.ok()) << converted.error().message;
  return converted.ok() ? *converted : std::string{};
}

// Menu items keep their caption in the body itself, controls in the data of their kind. List boxes
// and the drop object have no text and give an empty string, which the table below expects.
std::string unitText(const UnitRecord& unit) {
  if (auto* item = std::get_if<MenuItem>(&unit.body)) return item->caption;
  const KindData& data = std::get<Control>(unit.body).kindData;
  if (auto* window = std::get_if<WindowData>(&data)) return window->caption;
  if (auto* label = std::get_if<LabelData>(&data)) return label->text;
  if (auto* button = std::get_if<ButtonData>(&data)) return button->caption;
  return {};
}

// Guards the hex escapes in the definition: each expected text is readable UTF-8 and is converted
// to GBK before it is compared.
TEST(ProgramWindow, UnitsMatchTheirUtf8Texts) {
  struct Expected {
    uint32_t id;
    uint32_t typeCode;
    const char* name;
    const char* text;
  };
  const Expected units[] = {
      {QM_UNIT_WINDOW, QM_TYPE_WINDOW, "", "Quillmark"},
      {QM_UNIT_MENU_OPTIONS, QM_TYPE_MENU_ITEM, "", "选项"},
      {QM_UNIT_MENU_CLEAR, QM_TYPE_MENU_ITEM, "", "清空"},
      {QM_UNIT_MENU_OPEN_FOLDER, QM_TYPE_MENU_ITEM, "", "打开文件夹…\tCtrl+O"},
      {QM_UNIT_MENU_TRASH, QM_TYPE_MENU_ITEM, "", "删除到回收站"},
      {QM_UNIT_LABEL_KEEP, QM_TYPE_TRANSPARENT_LABEL, "透明标签3", "▼保留文件"},
      {QM_UNIT_LABEL_DELETE, QM_TYPE_TRANSPARENT_LABEL, "透明标签2", "▼待删除文件"},
      {QM_UNIT_LABEL_SOURCE, QM_TYPE_TRANSPARENT_LABEL, "透明标签1",
       "▼原文件(将 \"History\" 文件夹拖入其中)"},
      {QM_UNIT_BUTTON_DELETE, QM_TYPE_BUTTON, "按钮1", "删除"},
      {QM_UNIT_LIST_KEEP, QM_TYPE_LIST_BOX, "列表框3", ""},
      {QM_UNIT_LIST_DELETE, QM_TYPE_LIST_BOX, "列表框2", ""},
      {QM_UNIT_LIST_SOURCE, QM_TYPE_LIST_BOX, "列表框1", ""},
      {QM_UNIT_DROP_OBJECT, QM_TYPE_DROP_OBJECT, "拖放对象1", ""},
  };
  const WindowDefinition definition = programWindowDefinition(kHandlers);
  // Stops the test on a mismatch, since the loop indexes both lists by the same i.
  ASSERT_EQ(definition.units.size(), std::size(units));
  for (size_t i = 0; i < std::size(units); ++i) {
    SCOPED_TRACE(units[i].name);
    const UnitRecord& unit = definition.units[i];
    EXPECT_EQ(unit.id, units[i].id);
    EXPECT_EQ(unit.typeCode, units[i].typeCode);
    EXPECT_EQ(unit.name, gbk(units[i].name));
    EXPECT_EQ(unitText(unit), gbk(units[i].text));
    EXPECT_EQ(unit.comment, "");
  }
}

// Menu items are left out because they have no Control body. Cursor 32649 is the Win32 hand
// cursor, IDC_HAND, and 0 stands for the default.
TEST(ProgramWindow, GeometryStateAndColours) {
  struct Expected {
    uint32_t id;
    int32_t left, top, width, height;
    bool shown;
    uint32_t cursor;
  };
  const Expected controls[] = {
      {QM_UNIT_WINDOW, 50, 50, 691, 547, true, 0},
      {QM_UNIT_LABEL_KEEP, 8, 305, 80, 14, true, 0},
      {QM_UNIT_LABEL_DELETE, 336, -4, 80, 24, true, 0},
      {QM_UNIT_LABEL_SOURCE, 10, -3, 318, 24, true, 0},
      {QM_UNIT_BUTTON_DELETE, 5, 483, 672, 32, true, 0},
      {QM_UNIT_LIST_KEEP, 7, 321, 669, 158, true, 32649},
      {QM_UNIT_LIST_DELETE, 337, 20, 341, 280, true, 32649},
      {QM_UNIT_LIST_SOURCE, 8, 21, 316, 280, true, 32649},
      {QM_UNIT_DROP_OBJECT, 232, 112, 26, 26, false, 0},
  };
  const WindowDefinition definition = programWindowDefinition(kHandlers);
  for (const Expected& expected : controls) {
    SCOPED_TRACE(expected.id);
    const Control& control = std::get<Control>(definition.find(expected.id)->body);
    EXPECT_EQ(control.left, expected.left);
    EXPECT_EQ(control.top, expected.top);
    EXPECT_EQ(control.width, expected.width);
    EXPECT_EQ(control.height, expected.height);
    EXPECT_EQ(control.shown(), expected.shown);
    EXPECT_EQ(control.cursor(), expected.cursor);
  }
  // Both colours are compared as a pair, so swapping the first with the second fails too.
  auto colours = [&](uint32_t id) {
    const auto& list = std::get<ListBoxData>(std::get<Control>(definition.find(id)->body).kindData);
    return std::pair{list.firstColour(), list.secondColour()};
  };
  EXPECT_EQ(colours(QM_UNIT_LIST_SOURCE), std::pair(0x00FF0000u, 0x00ECECECu));
  EXPECT_EQ(colours(QM_UNIT_LIST_DELETE), std::pair(0x000000FFu, 0x00ECECECu));
  EXPECT_EQ(colours(QM_UNIT_LIST_KEEP), std::pair(0x0000FF00u, 0x00000000u));
  EXPECT_EQ(std::get<Control>(definition.find(QM_UNIT_BUTTON_DELETE)->body).flags, 5u);
}

TEST(ProgramWindow, EventsCallTheGivenHandlers) {
  const WindowDefinition definition = programWindowDefinition(kHandlers);
  // Returns a copy of the event list. The event numbers below are written as plain values, so a
  // changed QM_EVENT_ constant fails here.
  auto events = [&](uint32_t id) { return std::get<Control>(definition.find(id)->body).events; };
  EXPECT_EQ(events(QM_UNIT_WINDOW), (std::vector<EventBinding>{{0, kHandlers.windowStartUp}}));
  EXPECT_EQ(events(QM_UNIT_BUTTON_DELETE), (std::vector<EventBinding>{{0, kHandlers.deletion}}));
  EXPECT_EQ(events(QM_UNIT_LIST_SOURCE), (std::vector<EventBinding>{{-5, kHandlers.contextMenu}}));
  EXPECT_EQ(events(QM_UNIT_DROP_OBJECT), (std::vector<EventBinding>{{3, kHandlers.drop}}));
  EXPECT_TRUE(events(QM_UNIT_LIST_KEEP).empty());
  const auto& options = std::get<MenuItem>(definition.find(QM_UNIT_MENU_OPTIONS)->body);
  const auto& clear = std::get<MenuItem>(definition.find(QM_UNIT_MENU_CLEAR)->body);
  EXPECT_TRUE(options.hidden());
  // The value of kNoHandler, written out for the same reason.
  EXPECT_EQ(options.selectionHandler, -1);
  EXPECT_EQ(clear.level, 1u);
  EXPECT_FALSE(clear.hidden());
  EXPECT_EQ(clear.selectionHandler, static_cast<int32_t>(kHandlers.clear));
  EXPECT_FALSE(clear.checkItem());
  const auto& trash = std::get<MenuItem>(definition.find(QM_UNIT_MENU_TRASH)->body);
  EXPECT_EQ(trash.level, 1u);
  EXPECT_TRUE(trash.checkItem());
  EXPECT_EQ(trash.selectionHandler, static_cast<int32_t>(kHandlers.toggleTrash));
}

}  // namespace
}  // namespace qm
