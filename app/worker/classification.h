// Keep/delete classification and list filling.
//
// File items are the source list's items before the total read-out, each
// with its folder beside it. The versions of one file are the files of one
// folder whose names are byte for byte equal once their version text is
// taken out (the same text before "~(" and the same text after its ")"),
// wherever they stand in folder order. Of such a group only a file whose
// version is lower than a kept version of the group goes to the delete list
// (app/worker/file_version.h). A file without a version marker, without a
// digit in it, or whose name has nothing before the byte in front of its
// "~" is never deleted. Both lists keep source-list order.
#pragma once

#include <optional>
#include <string>

#include "app/text/text.h"
#include "app/worker/file_version.h"

namespace qm::app {

// A name that is a version of a file.
struct VersionedName {
  // The name with its version text taken out ("plan.~().dat"): equal for
  // the versions of one file in one folder, and only for them.
  std::string groupKey;
  FileVersion version;
};

// The version marker is the name's first "~" directly followed by "(", the
// version text and the first ")" after it. None when the name has no version
// marker, its version text holds no digit, or the "~" is the name's first or
// second byte.
std::optional<VersionedName> versionedNameOf(const char* name);

// Appends the total read-out, fills the keep and delete lists with their
// read-outs and runs the end-of-run steps. sizeTotal ends as the delete
// list's kilobytes.
void classify();

// The delete button is enabled when the delete list holds a file; each
// list's last item becomes its current item.
void endOfRunSteps();

}  // namespace qm::app
