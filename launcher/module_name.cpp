#include "launcher/module_name.h"

#include <algorithm>

#include "base/ascii.h"

namespace qm::payload {
namespace {

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerCase) {
  return text.size() == lowerCase.size() &&
         std::equal(text.begin(), text.end(), lowerCase.begin(),
                    [](char a, char b) { return asciiLower(a) == b; });
}

}  // namespace

bool isKernelName(std::string_view name) {
  return equalsIgnoringAsciiCase(name, "krnln.fnr") || equalsIgnoringAsciiCase(name, "krnln.fne");
}

}  // namespace qm::payload
