// ASCII letter case, whatever the locale: the program's texts are GB18030
// bytes and file names are UTF-8, so only the 26 ASCII letters ever fold.
// Works on a byte (char) or on a decoded character (char32_t).
#pragma once

namespace qm {

template <class Char>
constexpr Char asciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
constexpr Char asciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

}  // namespace qm
