// ASCII in texts of other code pages. Letter case, whatever the locale: the
// program's texts are GB18030 bytes and file names are UTF-8, so only the 26
// ASCII letters ever fold; works on a byte (char) or on a decoded character
// (char32_t). And the ASCII run a text begins with, which nearly every file
// name is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm {

template <class Char>
constexpr Char asciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
constexpr Char asciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// The bytes before the first one with its top bit set, eight at a time.
inline std::size_t asciiRunLength(const unsigned char* text, std::size_t size) {
  std::size_t length = 0;
  for (; length + 8 <= size; length += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + length, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (length < size && text[length] < 0x80) ++length;
  return length;
}

}  // namespace qm
