/*
 * Builds the window that the view tests run against, and a program around it. The definition is
 * made of unit records as an image would store them, with handler offsets supplied by the caller.
 * It is then converted to the kernel's description with the offsets of the TestCode cells, and
 * joined with the library table and DLL commands. The contract tests compare views with the
 * positions, texts and colours given here, so a change to them must be made in both places.
 */
#include "kernel/testing/test_window.h"

#include "support/library_identities.h"

namespace qm::kernel::testing {
namespace {

namespace ff = form_format;

UnitRecord control(uint32_t id, uint32_t typeCode, int32_t left, int32_t top, int32_t width,
                   int32_t height, uint32_t cursor, uint32_t flags,
                   std::vector<qm::EventBinding> events, KindData kindData) {
  return controlRecord(id, typeCode, "", left, top, width, height, cursor, flags, std::move(events),
                       std::move(kindData));
}

// Labels carry no event bindings. The text is stored as given, so non-ASCII text must already be
// GB18030 bytes.
UnitRecord label(uint32_t id, int32_t left, int32_t top, int32_t width, int32_t height,
                 std::string text) {
  return control(id, QM_TYPE_TRANSPARENT_LABEL, left, top, width, height, ff::kCursorDefault,
                 ff::kFlagShown, {}, LabelData{{1, 0, 0, 0, 1, 0, 0}, std::move(text)});
}

// Colours hold red in the lowest byte: 0x00FF0000 is expected on screen as blue (0, 0, 255). Every
// list gets the hand cursor, which the contract tests check.
UnitRecord listBox(uint32_t id, int32_t left, int32_t top, int32_t width, int32_t height,
                   uint32_t textColour, uint32_t backColour, std::vector<qm::EventBinding> events) {
  ListBoxData data{{3, 5, 0, 0, 3, textColour, backColour, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0}};
  return control(id, QM_TYPE_LIST_BOX, left, top, width, height, ff::kCursorHand, ff::kFlagShown,
                 std::move(events), data);
}

// The file name also fills the last field.
SupportLibrary entry(const support::LibraryIdentity& library) {
  return {library.fileName, library.identifier, library.major, library.minor, library.fileName};
}

}  // namespace

// The handlers are code offsets, not function pointers, so the same window can serve an image or a
// bound program.
WindowDefinition testWindowDefinition(const TestHandlers& handlers) {
  WindowDefinition definition;
  definition.windowId = kWindow;
  auto& units = definition.units;
  units.push_back(
      control(kWindowUnit, QM_TYPE_WINDOW, 50, 50, 691, 547, ff::kCursorDefault, ff::kFlagShown,
              {{QM_EVENT_WINDOW_START_UP, handlers.startUp}},
              WindowData{{6, 2, 1, 0xFF000000u, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1}, "Test window"}));
  // "选项" and "清空", GB18030.
  units.push_back({kMenu, QM_TYPE_MENU_ITEM, "", "",
                   MenuItem{0, ff::kMenuStateHidden, "\xD1\xA1\xCF\xEE", ff::kNoHandler}});
  // The menu item keeps its handler in its own data instead of in an event binding. The cast is
  // needed because that field is signed.
  units.push_back({kMenuItem, QM_TYPE_MENU_ITEM, "", "",
                   MenuItem{1, 0, "\xC7\xE5\xBF\xD5", static_cast<int32_t>(handlers.menuItem)}});
  // "▼保留文件", GB18030: a text the views must convert.
  units.push_back(label(kBottomLabel, 8, 305, 80, 14, "\xA8\x8B\xB1\xA3\xC1\xF4\xCE\xC4\xBC\xFE"));
  // The negative tops are deliberate test values: a view must place the labels at exactly -4 and
  // -3, not clamp them to 0.
  units.push_back(label(kRightLabel, 336, -4, 80, 24, "Right"));
  units.push_back(label(kLeftLabel, 10, -3, 318, 24, "Left"));
  // "删除", GB18030.
  units.push_back(control(kButton, QM_TYPE_BUTTON, 5, 483, 672, 32, ff::kCursorDefault,
                          ff::kFlagShown | 0x4, {{QM_EVENT_ACTIVATED, handlers.button}},
                          ButtonData{{1, 0, 1, 1, 0, 0}, "\xC9\xBE\xB3\xFD"}));
  units.push_back(listBox(kBottomList, 7, 321, 669, 158, 0x0000FF00, 0x00000000, {}));
  units.push_back(listBox(kRightList, 337, 20, 341, 280, 0x000000FF, 0x00ECECEC, {}));
  // The only list with a binding; the contract tests rely on a right release over the right list
  // raising nothing.
  units.push_back(listBox(kLeftList, 8, 21, 316, 280, 0x00FF0000, 0x00ECECEC,
                          {{QM_EVENT_RIGHT_RELEASE, handlers.contextMenu}}));
  // It has no shown flag, and the contract tests expect no control for it.
  units.push_back(control(kDropObject, QM_TYPE_DROP_OBJECT, 232, 112, 26, 26, ff::kCursorDefault, 0,
                          {{QM_EVENT_DROPPED, handlers.drop}}, NoKindData{}));
  return definition;
}

// The order must match kDropLibrary, kInterfaceLibrary and kThreadLibrary (1 to 3), with the
// kernel at 0, the entry the loader skips.
std::vector<SupportLibrary> testLibraries() {
  return {entry(support::kKernelLibrary), entry(support::kDropTargetLibrary),
          entry(support::kInterfaceLibrary), entry(support::kThreadLibrary)};
}

WindowDescription testWindow() {
  return windowDescriptionOf(testWindowDefinition(TestHandlers{.startUp = kStartUpCell,
                                                               .button = kButtonCell,
                                                               .contextMenu = kContextMenuCell,
                                                               .drop = kDropCell,
                                                               .menuItem = kClearCell}));
}

Program testProgram(TestCode& code) {
  Program program;
  program.window = testWindow();
  // The program points into the caller's cells, so `code` must outlive it, and a routine set later
  // is seen through the same pointer.
  program.codeData = reinterpret_cast<const std::byte*>(code.cells.data());
  program.codeSize = sizeof code.cells;
  // Offset 40 is cell 40 / 8 = 5, the last one. recordEvents leaves it alone, so it stays zero
  // unless a test sets it.
  program.entryCodeOffset = kEntryCell;
  for (const SupportLibrary& library : testLibraries())
    program.libraries.push_back(
        {library.fileName, library.identifier, library.major, library.minor});
  program.dllCommands = {{"kernel32", "lstrcpynA"},
                         {"user32", "PeekMessageA"},
                         {"user32", "TranslateMessage"},
                         {"user32", "DispatchMessageA"}};
  return program;
}

}  // namespace qm::kernel::testing
