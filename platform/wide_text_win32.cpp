/*
 * Converts text between UTF-8 and the UTF-16 of the wide Win32 calls. The two general converters
 * ask the system for the length, then fill a string of that size; empty text, or text longer than
 * an int can count, gives an empty string. File names have their own encoder, because the system's
 * conversion would replace an unpaired surrogate. Error texts arrive as UTF-16 and leave through
 * the general converter.
 */
#include "platform/wide_text_win32.h"

#include <windows.h>

#include <limits>

namespace qm::platform {

std::wstring toWide(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  // The explicit length bounds the input instead of a terminator, so the count includes no closing
  // null.
  const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
  return wide;
}

std::string fromWide(std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int narrowLength =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrowLength, nullptr,
                        nullptr);
  return narrow;
}

std::string fileNameFromWide(std::wstring_view name) {
  std::string utf8;
  utf8.reserve(name.size());
  const auto put = [&utf8](unsigned value) { utf8.push_back(static_cast<char>(value)); };
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned code = static_cast<unsigned>(name[i]);
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    // A surrogate without its partner, also at the end of the name, keeps its value and takes the
    // three-byte branch: 0xD800 becomes ED A0 80.
    if (high && i + 1 < name.size()) {
      const unsigned low = static_cast<unsigned>(name[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // For example, 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

std::string systemErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "system error " + std::to_string(error);
  // Copied first, since the system allocated the buffer and LocalFree ends its life.
  std::wstring text(buffer, length);
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return fromWide(text);
}

}  // namespace qm::platform
