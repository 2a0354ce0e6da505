/*
 * Judges a name by its length, the two dot names and its bytes alone.
 */
#include "platform/plain_file_name.h"

#include <algorithm>

namespace qm {
namespace {

bool isForbiddenByte(char c) {
  // Where char is signed, bytes from 0x80 up would otherwise count as below 0x20.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaximumFileNameLength || name == "." || name == "..") {
    return false;
  }
  return std::none_of(name.begin(), name.end(), isForbiddenByte);
}

}  // namespace qm
