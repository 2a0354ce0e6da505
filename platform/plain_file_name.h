// The one rule for a name that comes from a file (a payload's module record, an
// image's library table) and is put after a folder path.
#pragma once

#include <cstddef>
#include <string_view>

namespace qm::platform {

// The longest name a folder entry can have on the systems we run on.
inline constexpr std::size_t kMaximumFileNameLength = 255;

// One plain file name, safe to put after a folder path on this system: it
// has the plain form (below) and, on Windows, keeps Windows' rules too.
bool isPlainFileName(std::string_view name);

// Not empty, not "." or "..", no "/" or "\", no NUL or other control
// character, at most 255 bytes.
bool hasPlainFileNameForm(std::string_view name);

// What Windows adds: no ':' (a stream name), none of <>"|?*, no reserved
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, in
// any letter case), no trailing dot or space (Windows drops them, so the
// name would reach another file).
bool keepsWindowsFileNameRules(std::string_view name);

}  // namespace qm::platform
