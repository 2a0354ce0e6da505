// textBetween: the text between two markers.
#pragma once

#include <cstdint>

#include "app/text/text.h"

namespace qm::app {

// The text between the first `left` marker found from `start` (below 1: from
// the beginning) and the next `right` marker after it; empty when either is
// missing. In both markers the quote escape "#引号" stands for a double quote.
Text textBetween(const char* source, const char* left, const char* right, int32_t start,
                 bool caseFlag);

}  // namespace qm::app
