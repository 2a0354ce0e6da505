/*
 * Converts between GBK and UTF-8 through UTF-16, since the Windows calls only translate between a
 * code page and wide text. toWide() rejects invalid input and fromWide() rejects characters the
 * target lacks; each calls the system twice, once to measure and once to fill.
 */
#include "image/gbk_text.h"

#include <windows.h>

#include <limits>

namespace qm {
namespace {

constexpr UINT kGbk = 936;

// Between a code page and UTF-16; MB_ERR_INVALID_CHARS and
// WC_NO_BEST_FIT_CHARS with a default character refuse what does not convert,
// as iconv does, instead of replacing it.
Result<std::wstring> toWide(std::string_view text, UINT codePage, const char* name) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return Error{"text too long"};
  }
  const int length = static_cast<int>(text.size());
  const int wideLength =
      ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wideLength == 0) return Error{std::string("text is not valid ") + name};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wideLength);
  return wide;
}

Result<std::string> fromWide(const std::wstring& wide, UINT codePage, const char* name) {
  if (wide.empty()) return std::string();
  // Fits an int because toWide() produced the text with an int length.
  const int length = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const bool utf8 = codePage == CP_UTF8;
  // For UTF-8 the system accepts neither the used-default pointer nor WC_NO_BEST_FIT_CHARS, so
  // lossy is passed for GBK only and the error flag does the work for UTF-8.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int narrowLength = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                                 nullptr, utf8 ? nullptr : &lossy);
  if (narrowLength == 0 || lossy) return Error{std::string("text has no form in ") + name};
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  ::WideCharToMultiByte(codePage, flags, wide.data(), length, narrow.data(), narrowLength, nullptr,
                        nullptr);
  return narrow;
}

}  // namespace

Result<std::string> gbkToUtf8(std::string_view gbk) {
  auto wide = toWide(gbk, kGbk, "GBK");
  if (!wide) return wide.error();
  return fromWide(*wide, CP_UTF8, "UTF-8");
}

Result<std::string> utf8ToGbk(std::string_view utf8) {
  auto wide = toWide(utf8, CP_UTF8, "UTF-8");
  if (!wide) return wide.error();
  return fromWide(*wide, kGbk, "GBK");
}

}  // namespace qm
