// The folder scan: walks a folder and all its sub-folders, depth first, the
// files of each folder before its sub-folders, and reports every file to a
// handler. Sub-folders whose names begin with "." are not entered; the
// directory search yields no links as sub-folders, so the walk never leaves
// the folder or runs in a cycle.
#pragma once

#include "app/code_layout.h"
#include "app/text/text.h"

namespace qm::app {

// Scans `folder` (with or without a trailing separator) for files matching
// `pattern`; calls the routine that subroutine cell `handler` points at with
// the addresses of the folder prefix (folder + one separator) and the name.
void folderScan(const char* folder, const char* pattern, Cell handler);

// The per-file handler: lists `name` in the source list with `folder` beside
// it, writes the folder to the window's folder text (unless the scan's
// previous file already wrote that folder) and adds the file's size to
// sizeTotal. Null texts count as empty; neither is kept.
void perFileHandler(const char* folder, const char* name);

}  // namespace qm::app
