// The one rule for a name that comes from a file (a payload's module record, an
// image's library table) and is put after a folder path.
#pragma once

#include <cstddef>
#include <string_view>

namespace qm {

// The longest name a folder entry can have on the systems we run on.
inline constexpr std::size_t kMaximumFileNameLength = 255;

// One plain file name, safe to put after a folder path: not empty, not "." or
// "..", no "/" or "\", no NUL or other control character, at most 255 bytes.
bool isPlainFileName(std::string_view name);

}  // namespace qm
