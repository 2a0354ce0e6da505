#include "app/text/text_between.h"

#include "app/bound_cells.h"

namespace qm::app {

Text textBetween(const char* source, const char* left, const char* right, int32_t start,
                 bool caseFlag) {
  const Text leftMarker =
      replaceText(left, constText(Cell::ConstQuoteEscape), constText(Cell::ConstQuote));
  const Text rightMarker =
      replaceText(right, constText(Cell::ConstQuoteEscape), constText(Cell::ConstQuote));
  const int32_t found = findText(source, leftMarker.data(), start, !caseFlag);
  if (found == -1) return Text::copyOf({});
  const int32_t from = found + static_cast<int32_t>(leftMarker.length());
  const int32_t to = findText(source, rightMarker.data(), from, !caseFlag);
  if (to == -1) return Text::copyOf({});
  return middleText(source, from, to - from);
}

}  // namespace qm::app
