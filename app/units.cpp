/*
 * Turns operations on the window's units into kernel commands, property accesses and runtime
 * services. List boxes are named by their ID cell, which listArg pairs with the list box type for
 * each list command. Texts that come back are adopted, so the caller's Text frees them. The units'
 * state stays in the runtime; nothing is cached here.
 */
#include "app/units.h"

#include "app/bound_cells.h"

namespace qm::app {

namespace {

qm_cell listArg(Cell list) { return unitArg(list, Cell::IdTypeListBox); }

}  // namespace

int32_t listCount(Cell list) {
  return integerResult(kernelCommand(QM_CMD_LIST_COUNT, {listArg(list)}));
}

Text listItemText(Cell list, int32_t index) {
  return Text::adopt(kernelCommand(QM_CMD_LIST_ITEM_TEXT, {listArg(list), integerArg(index)}));
}

Text listItemData(Cell list, int32_t index) {
  return Text::adopt(kernelCommand(QM_CMD_LIST_ITEM_DATA, {listArg(list), integerArg(index)}));
}

void addListItem(Cell list, const char* text) {
  kernelCommand(QM_CMD_ADD_LIST_ITEM, {listArg(list), textArg(text), omittedArg()});
}

void addListItem(Cell list, const char* text, const char* data) {
  // The data text is the fourth argument, so the third has to be marked as omitted to keep it in
  // place.
  kernelCommand(QM_CMD_ADD_LIST_ITEM, {listArg(list), textArg(text), omittedArg(), textArg(data)});
}

void clearList(Cell list) { kernelCommand(QM_CMD_CLEAR_LIST, {listArg(list)}); }

void setCurrentItem(Cell list, int32_t index) {
  // An index of -1 is passed on as the word 0xFFFFFFFF.
  writeProperty(list, QM_PROP_LIST_CURRENT, static_cast<uint32_t>(index));
}

void setDeleteButtonDisabled(bool disabled) {
  writeProperty(Cell::IdButtonDelete, QM_PROP_DISABLED, disabled ? 1 : 0);
}

Text windowCaption() {
  return Text::adopt(readProperty(Cell::IdWindowUnit, QM_PROP_WINDOW_CAPTION));
}

void setWindowCaption(const char* caption) {
  // The property is given a text's address, so a null caption is replaced by the address of the
  // constant empty text.
  writeProperty(
      Cell::IdWindowUnit, QM_PROP_WINDOW_CAPTION,
      reinterpret_cast<uintptr_t>(caption != nullptr ? caption : constText(Cell::ConstEmpty)));
}

void setWindowFolderText(const char* folder) {
  writeProperty(
      Cell::IdWindowUnit, QM_PROP_WINDOW_FOLDER_TEXT,
      reinterpret_cast<uintptr_t>(folder != nullptr ? folder : constText(Cell::ConstEmpty)));
}

bool deletingToTrash() {
  const char* name = constText(Cell::ConstTrashSetting);
  // Any result other than 1 counts as off, which matches the 1 or 0 that setDeletingToTrash writes
  // under the same name.
  return integerResult(
             runtimeService(QM_SERVICE_READ_SETTING, {reinterpret_cast<uintptr_t>(name), 0})) == 1;
}

void setDeletingToTrash(bool toTrash) {
  const char* name = constText(Cell::ConstTrashSetting);
  runtimeService(QM_SERVICE_WRITE_SETTING, {reinterpret_cast<uintptr_t>(name), toTrash ? 1u : 0u});
}

void alertSignal() { kernelCommand(QM_CMD_ALERT, {}); }

int32_t messageBox(const char* message, int32_t buttons, const char* title) {
  return integerResult(kernelCommand(
      QM_CMD_MESSAGE_BOX, {textArg(message), integerArg(buttons), textArg(title), omittedArg()}));
}

}  // namespace qm::app
