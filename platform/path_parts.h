// The parts of a path in the program's form, split at every "/". Empty parts
// stay (a leading, doubled or trailing "/" gives one), so that a caller can
// refuse them.
#pragma once

#include <string_view>
#include <vector>

namespace qm::platform {

inline std::vector<std::string_view> pathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  while (true) {
    const std::size_t slash = path.find('/', begin);
    parts.push_back(path.substr(begin, slash == std::string_view::npos ? slash : slash - begin));
    if (slash == std::string_view::npos) return parts;
    begin = slash + 1;
  }
}

}  // namespace qm::platform
