/*
 * Cuts out the text between two markers. The markers are unescaped once in BetweenMarkers, so a
 * caller with many searches can reuse them; the left one is found first, then the right one from
 * just behind it. If either is missing, the result is empty.
 */
#include "app/text/text_between.h"

#include "app/bound_cells.h"

namespace qm::app {

namespace {

Text unescapedMarker(const char* marker) {
  return replaceText(marker, constText(Cell::ConstQuoteEscape), constText(Cell::ConstQuote));
}

}  // namespace

BetweenMarkers::BetweenMarkers(const char* leftMarker, const char* rightMarker)
    : left(unescapedMarker(leftMarker)), right(unescapedMarker(rightMarker)) {}

Text textBetween(const char* source, const char* left, const char* right, int32_t start,
                 bool caseFlag) {
  return textBetween(source, BetweenMarkers(left, right), start, caseFlag);
}

Text textBetween(const char* source, const BetweenMarkers& markers, int32_t start, bool caseFlag) {
  // The kernel's flag has the opposite sense of caseFlag, here and in the search for the right
  // marker.
  const int32_t found = findText(source, markers.left.data(), start, !caseFlag);
  if (found == -1) return Text::copyOf({});
  // In "a[b]c" with "[" and "]", found is 2, from is 3 and to is 4, so one byte is cut at offset
  // 2: "b".
  const int32_t from = found + static_cast<int32_t>(markers.left.length());
  const std::string_view sourceText =
      source != nullptr ? std::string_view(source) : std::string_view();
  return Text::copyOf(textUpToRightMarker(sourceText, markers, from, caseFlag));
}

std::string_view textUpToRightMarker(std::string_view source, const BetweenMarkers& markers,
                                     int32_t from, bool caseFlag) {
  // The search runs to the NUL and ignores the view's length, so source must reach to the end of
  // its text.
  const int32_t to = findText(source.data(), markers.right.data(), from, !caseFlag);
  if (to == -1) return {};
  // The part that the middle-text command would cut: the marker was found at
  // or after `from`, so the part lies inside the source.
  return source.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
}

}  // namespace qm::app
