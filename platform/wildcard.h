// File-name patterns with the classic wildcard rules: `*` stands for any run
// of characters (none included), `?` for exactly one character, every other
// character for itself with ASCII letter case ignored. A pattern that ends in
// ".*" also matches a name without a dot, so "*.*" matches every name.
//
// Pattern and names are UTF-8; characters are code points, so `?` stands for
// one character whatever its byte length.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qm::platform {

class WildcardPattern {
 public:
  // REQUIRES: pattern is valid UTF-8.
  explicit WildcardPattern(std::string_view pattern);

  // REQUIRES: name is valid UTF-8.
  bool matches(std::string_view name) const;

 private:
  bool matchesUpTo(std::size_t patternEnd, std::string_view name) const;

  std::vector<char32_t> pattern_;
  bool endsInDotStar_;
};

}  // namespace qm::platform
