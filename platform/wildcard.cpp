#include "platform/wildcard.h"

#include <cstddef>
#include <vector>

namespace qm::platform {
namespace {

std::vector<char32_t> codePoints(std::string_view utf8) {
  std::vector<char32_t> points;
  points.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > utf8.size() - i) length = utf8.size() - i;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

char32_t foldAscii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Greedy matching with backtracking to the last star: linear in practice and
// never exponential.
bool matchesPoints(const std::vector<char32_t>& pattern, std::size_t patternEnd,
                   const std::vector<char32_t>& name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starPattern = patternEnd;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < patternEnd && pattern[p] == U'*') {
      starPattern = p++;
      starName = n;
    } else if (p < patternEnd &&
               (pattern[p] == U'?' || foldAscii(pattern[p]) == foldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starPattern != patternEnd) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < patternEnd && pattern[p] == U'*') ++p;
  return p == patternEnd;
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name) {
  const auto patternPoints = codePoints(pattern);
  const auto namePoints = codePoints(name);
  if (matchesPoints(patternPoints, patternPoints.size(), namePoints)) return true;
  const std::size_t size = patternPoints.size();
  const bool endsInDotStar =
      size >= 2 && patternPoints[size - 2] == U'.' && patternPoints[size - 1] == U'*';
  if (!endsInDotStar) return false;
  for (char32_t c : namePoints) {
    if (c == U'.') return false;
  }
  return matchesPoints(patternPoints, size - 2, namePoints);
}

}  // namespace qm::platform
