// This program's support-library table: the runtime libraries its code calls,
// in the order its library indexes (app/definition/program_ids.h) count them.
#pragma once

#include <vector>

#include "image/program_image.h"

namespace qm {

// krnln, edroptarget, iext, EThread.
std::vector<SupportLibrary> programSupportLibraries();

}  // namespace qm
