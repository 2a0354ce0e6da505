// The main window's units as the routines use them: the three list boxes,
// the delete button, the window's caption and its folder text, message boxes.
#pragma once

#include <cstdint>

#include "app/code_layout.h"
#include "app/text/text.h"

namespace qm::app {

// A list box by its ID cell: Cell::IdListSource, IdListDelete or IdListKeep.
int32_t listCount(Cell list);
// Item texts and data texts by 0-based index; new texts.
Text listItemText(Cell list, int32_t index);
Text listItemData(Cell list, int32_t index);
// Appends an item; with a data text, also stores it beside the item.
void addListItem(Cell list, const char* text);
void addListItem(Cell list, const char* text, const char* data);
void clearList(Cell list);
// The list's current item; -1 for none.
void setCurrentItem(Cell list, int32_t index);

// Property 6 of the delete button.
void setDeleteButtonDisabled(bool disabled);

// The main window's caption (property 1) and folder text (property 8).
Text windowCaption();
void setWindowCaption(const char* caption);
void setWindowFolderText(const char* folder);

// "删除到回收站": whether a deletion moves the files to the trash; off until
// the user chooses it, then remembered from one run to the next.
bool deletingToTrash();
void setDeletingToTrash(bool toTrash);

// The alert signal, before every warning and every question.
void alertSignal();
// A modal message box; the answer, 0 for OK. Buttons: 0 OK, 1 OK and Cancel.
int32_t messageBox(const char* message, int32_t buttons, const char* title);

}  // namespace qm::app
