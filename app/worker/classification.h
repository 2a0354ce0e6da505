// Keep/delete classification and list filling.
//
// File items are the source list's items before the total read-out, each
// with its folder beside it. A group is a maximal run of neighbouring file
// items with equal group keys in one folder. A group of one file keeps it; in
// a larger group only a file whose version is lower than a kept version of
// the group goes to the delete list (app/worker/file_version.h). A file
// without a version, or whose group key is empty, is never deleted.
#pragma once

#include <optional>

#include "app/text/text.h"
#include "app/worker/file_version.h"

namespace qm::app {

// The name up to, not including, the byte before its "~"; empty when there
// is no "~" or it is the first or second byte.
Text groupKeyOf(const char* name);

// The version of the name's version marker: its first "~" directly
// followed by "(", the version text and the first ")" after it. None when
// the name has no version marker or its version text holds no digit.
std::optional<FileVersion> versionOf(const char* name);

// Appends the total read-out, fills the keep and delete lists with their
// read-outs and runs the end-of-run steps.
void classify();

// The delete button is enabled when the delete list holds a file; each
// list's last item becomes its current item.
void endOfRunSteps();

}  // namespace qm::app
