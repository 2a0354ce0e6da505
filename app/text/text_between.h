// textBetween: the text between two markers.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/text/text.h"

namespace qm::app {

// Two markers with the quote escape "#引号" resolved to a double quote, for
// many textBetween calls with the same markers.
struct BetweenMarkers {
  BetweenMarkers(const char* leftMarker, const char* rightMarker);
  Text left;
  Text right;
};

// The text between the first `left` marker found from `start` (below 1: from
// the beginning) and the next `right` marker after it; empty when either is
// missing. In both markers the quote escape stands for a double quote.
Text textBetween(const char* source, const char* left, const char* right, int32_t start,
                 bool caseFlag);
Text textBetween(const char* source, const BetweenMarkers& markers, int32_t start, bool caseFlag);

// The bytes of `source` from position `from` (from 1) up to the next right
// marker, as textBetween takes them once it has found its left marker ending
// just before `from`; empty when no right marker follows. A view into source.
// REQUIRES: source ends with its NUL; 1 <= from <= its length + 1.
std::string_view textUpToRightMarker(std::string_view source, const BetweenMarkers& markers,
                                     int32_t from, bool caseFlag);

}  // namespace qm::app
