/*
 * Matches UTF-8 names against a pattern that is decoded once, at construction, into lower-cased
 * code points. Names are decoded while they are walked, so matching leaves the object unchanged. A
 * name without a dot gets a second try against the pattern without its closing ".*".
 */
#include "platform/wildcard.h"

#include "base/ascii.h"

namespace qm::platform {
namespace {

struct Character {
  char32_t point;
  std::size_t length;
};

Character decodeAt(std::string_view utf8, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(utf8[offset]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Keeps a sequence cut short by the end of the text from being read past it.
  if (length > utf8.size() - offset) length = utf8.size() - offset;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    point = (point << 6) | (static_cast<unsigned char>(utf8[offset + k]) & 0x3F);
  }
  return {point, length};
}

}  // namespace

WildcardPattern::WildcardPattern(std::string_view pattern) {
  for (std::size_t offset = 0; offset < pattern.size();) {
    const Character c = decodeAt(pattern, offset);
    pattern_.push_back(asciiLower(c.point));
    offset += c.length;
  }
  const std::size_t size = pattern_.size();
  endsInDotStar_ = size >= 2 && pattern_[size - 2] == U'.' && pattern_[size - 1] == U'*';
}

bool WildcardPattern::matches(std::string_view name) const {
  if (matchesUpTo(pattern_.size(), name)) return true;
  return endsInDotStar_ && name.find('.') == std::string_view::npos &&
         matchesUpTo(pattern_.size() - 2, name);
}

// Greedy matching that backtracks to the last star only: never exponential.
bool WildcardPattern::matchesUpTo(std::size_t patternEnd, std::string_view name) const {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starPattern = patternEnd;  // none yet
  std::size_t starName = 0;
  while (n < name.size()) {
    const Character c = decodeAt(name, n);
    // Tested before the literal case, so that a '*' in the name cannot use up the pattern's star.
    if (p < patternEnd && pattern_[p] == U'*') {
      starPattern = p++;
      starName = n;
    } else if (p < patternEnd && (pattern_[p] == U'?' || pattern_[p] == asciiLower(c.point))) {
      ++p;
      n += c.length;
    } else if (starPattern != patternEnd) {
      // The last star takes one more character and the rest is retried: "*ab" on "aab" fails at
      // the second 'a', then matches from there.
      p = starPattern + 1;
      starName += decodeAt(name, starName).length;
      n = starName;
    } else {
      return false;
    }
  }
  while (p < patternEnd && pattern_[p] == U'*') ++p;
  return p == patternEnd;
}

}  // namespace qm::platform
