// Conversion between the image's GBK texts and UTF-8, through iconv.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace qm {

Result<std::string> gbkToUtf8(std::string_view gbk);
Result<std::string> utf8ToGbk(std::string_view utf8);

}  // namespace qm
