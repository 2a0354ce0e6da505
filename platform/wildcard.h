// File-name patterns with the classic wildcard rules: `*` stands for any run
// of characters (none included), `?` for exactly one character, every other
// character for itself with ASCII letter case ignored. A pattern that ends in
// ".*" also matches a name without a dot, so "*.*" matches every name.
//
// Pattern and name are UTF-8; characters are code points, so `?` stands for
// one character whatever its byte length.
#pragma once

#include <string_view>

namespace qm::platform {

// REQUIRES: pattern and name are valid UTF-8.
bool matchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace qm::platform
