// Conversions between the program's code pages and UTF-8, the encoding of the
// Linux file system and of the window system.
//
// The program's texts are bytes in GB18030, a superset of GBK in which every
// Unicode character has a form, so every file name round-trips. The texts
// stored in the program image are GBK. Every conversion is strict: input that
// is not valid in its encoding, or a character the target cannot hold, is an
// error and never a partly converted or substituted text.
//
// Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace qm::platform {

Result<std::string> gb18030ToUtf8(std::string_view text);
Result<std::string> utf8ToGb18030(std::string_view text);

Result<std::string> gbkToUtf8(std::string_view text);
Result<std::string> utf8ToGbk(std::string_view text);

}  // namespace qm::platform
