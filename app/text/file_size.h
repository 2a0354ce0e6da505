// File sizes in kilobytes and the size read-out line.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/text/text.h"

namespace qm::app {

// Size of the file at `path` in kilobytes of 1024 bytes, rounded up; -1 when
// no file is there. 64-bit, so files of 2 GiB and more count right.
int64_t fileSizeKb(const char* path);
// fileSizeKb of the path `folder` + `name`.
int64_t fileSizeKbIn(std::string_view folder, std::string_view name);

// Kilobytes to the figure of a read-out: whole mebibytes, fraction dropped.
int64_t wholeMebibytes(int64_t kilobytes);

// label + whole mebibytes + "M", e.g. "文件总大小:4M".
Text sizeReadOutLine(const char* label, int64_t kilobytes);

}  // namespace qm::app
