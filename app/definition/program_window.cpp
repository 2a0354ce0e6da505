/*
 * Builds the main window as data: one record for the window, four for its menu and eight for its
 * controls, each tied to the code offsets the caller passes in. The helpers label and listBox fill
 * in what their kinds share, and programWindowDefinition appends the records in a fixed order.
 * That order is part of the result, since the tests compare the units by position and other code
 * reaches the window as units[0]. Nothing is drawn or run here; the definition is returned for a
 * writer to store.
 */
#include "app/definition/program_window.h"

#include "app/definition/program_ids.h"
#include "runtime/runtime_abi.h"

namespace qm {

namespace ff = form_format;

namespace {

constexpr uint32_t kOpenWord08 = 0x025D5650;
constexpr uint32_t kOpenWord10 = 0x19010004;
// With the shown bit this gives 5, the value the window test expects.
constexpr uint32_t kButtonFlags = ff::kFlagShown | 0x4;
constexpr uint32_t kNoFlags = 0;
constexpr uint32_t kLightGrey = 0x00ECECEC;
constexpr uint32_t kBlack = 0x00000000;
// Colours hold blue in the third byte and red in the lowest, the order of a Win32 COLORREF, so
// blue is 0x00FF0000 and red 0x000000FF.
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kGreen = 0x0000FF00;

// Labels get an empty event list, so a label that should react needs another parameter here.
UnitRecord label(uint32_t id, std::string name, int32_t left, int32_t top, int32_t width,
                 int32_t height, std::string text) {
  return controlRecord(id, QM_TYPE_TRANSPARENT_LABEL, std::move(name), left, top, width, height,
                       ff::kCursorDefault, ff::kFlagShown, {},
                       LabelData{{1, 0, 0, 0, 1, 0, 0}, std::move(text)});
}

UnitRecord listBox(uint32_t id, std::string name, int32_t left, int32_t top, int32_t width,
                   int32_t height, uint32_t secondWord, uint32_t firstColour, uint32_t secondColour,
                   std::vector<EventBinding> events) {
  // The two colours are the sixth and seventh of the fourteen words; firstColour() and
  // secondColour() read them back, so their places must not shift.
  ListBoxData data{
      {3, secondWord, 0, 0, 3, firstColour, secondColour, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0}};
  return controlRecord(id, QM_TYPE_LIST_BOX, std::move(name), left, top, width, height,
                       ff::kCursorHand, ff::kFlagShown, std::move(events), data);
}

}  // namespace

// A handler left at its default 0 is stored as code offset 0, not as kNoHandler, so the caller has
// to set the offset of each item it keeps.
WindowDefinition programWindowDefinition(const HandlerOffsets& handlers) {
  WindowDefinition definition;
  definition.windowId = QM_WINDOW_ID;
  definition.openWord08 = kOpenWord08;
  definition.openWord10 = kOpenWord10;
  auto& units = definition.units;

  WindowData window{{6, 2, 1, 0xFF000000u, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1}, "Quillmark"};
  // Has to stay the first unit: the tests and the synthetic image change its caption through
  // units[0].
  units.push_back(controlRecord(QM_UNIT_WINDOW, QM_TYPE_WINDOW, "", 50, 50, 691, 547,
                                ff::kCursorDefault, ff::kFlagShown,
                                {{QM_EVENT_WINDOW_START_UP, handlers.windowStartUp}}, window));

  units.push_back(
      {QM_UNIT_MENU_OPTIONS, QM_TYPE_MENU_ITEM, "", "",
       MenuItem{0, ff::kMenuStateHidden, "\xD1\xA1\xCF\xEE" /* 选项 */, ff::kNoHandler}});
  // The cast is needed because menu handlers are signed, with -1 for none; an offset must
  // therefore stay below 0x80000000.
  units.push_back(
      {QM_UNIT_MENU_CLEAR, QM_TYPE_MENU_ITEM, "", "",
       MenuItem{1, 0, "\xC7\xE5\xBF\xD5" /* 清空 */, static_cast<int32_t>(handlers.clear)}});
  // The folder dialog; the caption's part after the tab is its shortcut.
  units.push_back(
      {QM_UNIT_MENU_OPEN_FOLDER, QM_TYPE_MENU_ITEM, "", "",
       MenuItem{
           1, 0,
           "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xAD\tCtrl+O" /* 打开文件夹…\tCtrl+O */,
           static_cast<int32_t>(handlers.openFolder)}});
  // Checked: a deletion moves the files to the trash.
  units.push_back({QM_UNIT_MENU_TRASH, QM_TYPE_MENU_ITEM, "", "",
                   MenuItem{1, ff::kMenuStateCheckItem,
                            "\xC9\xBE\xB3\xFD\xB5\xBD\xBB\xD8\xCA\xD5\xD5\xBE" /* 删除到回收站 */,
                            static_cast<int32_t>(handlers.toggleTrash)}});

  // The digit stands in a literal of its own because a hex escape takes in every hex digit that
  // follows: "\xA93" would be read as one escape.
  units.push_back(label(QM_UNIT_LABEL_KEEP,
                        "\xCD\xB8\xC3\xF7\xB1\xEA\xC7\xA9"
                        "3",
                        8, 305, 80, 14, "\xA8\x8B\xB1\xA3\xC1\xF4\xCE\xC4\xBC\xFE"));
  // The negative top is intended to be stored as it is: -4 plus the height 24 ends at 20, just
  // where the list below begins. The source label does the same with -3 + 24 = 21.
  units.push_back(label(QM_UNIT_LABEL_DELETE,
                        "\xCD\xB8\xC3\xF7\xB1\xEA\xC7\xA9"
                        "2",
                        336, -4, 80, 24, "\xA8\x8B\xB4\xFD\xC9\xBE\xB3\xFD\xCE\xC4\xBC\xFE"));
  units.push_back(label(QM_UNIT_LABEL_SOURCE,
                        "\xCD\xB8\xC3\xF7\xB1\xEA\xC7\xA9"
                        "1",
                        10, -3, 318, 24,
                        "\xA8\x8B\xD4\xAD\xCE\xC4\xBC\xFE(\xBD\xAB \"History\" "
                        "\xCE\xC4\xBC\xFE\xBC\xD0\xCD\xCF\xC8\xEB\xC6\xE4\xD6\xD0)"));

  units.push_back(controlRecord(QM_UNIT_BUTTON_DELETE, QM_TYPE_BUTTON,
                                "\xB0\xB4\xC5\xA5"
                                "1",
                                5, 483, 672, 32, ff::kCursorDefault, kButtonFlags,
                                {{QM_EVENT_ACTIVATED, handlers.deletion}},
                                ButtonData{{1, 0, 1, 1, 0, 0}, "\xC9\xBE\xB3\xFD"}));

  // Spans the width under the two upper lists, which end at 300 and 301; it ends at 321 + 158 =
  // 479, four above the button at 483.
  units.push_back(listBox(QM_UNIT_LIST_KEEP,
                          "\xC1\xD0\xB1\xED\xBF\xF2"
                          "3",
                          7, 321, 669, 158, 0, kGreen, kBlack, {}));
  units.push_back(listBox(QM_UNIT_LIST_DELETE,
                          "\xC1\xD0\xB1\xED\xBF\xF2"
                          "2",
                          337, 20, 341, 280, 5, kRed, kLightGrey, {}));
  // The one list box with an event: releasing the right button on it calls the context menu
  // handler.
  units.push_back(listBox(QM_UNIT_LIST_SOURCE,
                          "\xC1\xD0\xB1\xED\xBF\xF2"
                          "1",
                          8, 21, 316, 280, 5, kBlue, kLightGrey,
                          {{QM_EVENT_RIGHT_RELEASE, handlers.contextMenu}}));

  // Stored without the shown flag, so its place inside the source list's rectangle covers nothing;
  // it is here for its drop event.
  units.push_back(controlRecord(QM_UNIT_DROP_OBJECT, QM_TYPE_DROP_OBJECT,
                                "\xCD\xCF\xB7\xC5\xB6\xD4\xCF\xF3"
                                "1",
                                232, 112, 26, 26, ff::kCursorDefault, kNoFlags,
                                {{QM_EVENT_DROPPED, handlers.drop}}, NoKindData{}));
  return definition;
}

}  // namespace qm
