// Keep/delete classification and list filling.
//
// File items are the source list's items before the total read-out, each
// with its folder beside it. A group is a maximal run of neighbouring file
// items with equal group keys in one folder. A group of one file keeps it; a
// larger group keeps its best file (the first with the greatest version
// number, which must be above 0), or, when no file has a version number
// above 0, every file. Every other file goes to the delete list.
#pragma once

#include <cstdint>

#include "app/text/text.h"

namespace qm::app {

// The name up to, not including, the byte before its "~"; empty when there
// is no "~" or it is the first or second byte.
Text groupKeyOf(const char* name);

// The number between the first "(" and the next ")", 0 when none.
int32_t versionNumberOf(const char* name);

// Appends the total read-out, fills the keep and delete lists with their
// read-outs and runs the end-of-run steps.
void classify();

// The delete button is enabled when the delete list holds a file; each
// list's last item becomes its current item.
void endOfRunSteps();

}  // namespace qm::app
