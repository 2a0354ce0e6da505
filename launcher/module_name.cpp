#include "launcher/module_name.h"

#include <algorithm>

#include "launcher/payload_format.h"
#include "platform/ascii.h"

namespace qm::payload {
namespace {

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerCase) {
  return text.size() == lowerCase.size() &&
         std::equal(text.begin(), text.end(), lowerCase.begin(),
                    [](char a, char b) { return platform::asciiLower(a) == b; });
}

bool isForbiddenByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaximumNameLength || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), isForbiddenByte);
}

bool isKernelName(std::string_view name) {
  return equalsIgnoringAsciiCase(name, "krnln.fnr") || equalsIgnoringAsciiCase(name, "krnln.fne");
}

}  // namespace qm::payload
