// The kernel is the one boundary between the program's texts (GB18030 bytes)
// and the outside world (UTF-8: the display, drops, file names).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::kernel {

// The program's code page (GBK, code page 936, which the runtime reads as
// GB18030) writes Chinese; a machine without fonts for it is told to install
// this font package (Debian's).
inline constexpr char kTextFontPackage[] = "fonts-wqy-microhei";

// For display: bytes that do not convert show as '?', so a display never fails.
std::string utf8FromText(std::string_view text);
std::string textFromUtf8(std::string_view utf8);

// For paths: the exact conversion, or nothing when there is none.
std::optional<std::string> exactTextFromUtf8(std::string_view utf8);

}  // namespace qm::kernel
