/*
 * Converts whole texts between GBK and UTF-8 with iconv and fails on the first sequence that does
 * not convert. Both functions run through convert(), which fetches an open handle from
 * conversion().
 */
#include "image/gbk_text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace qm {

namespace {

struct IconvCloser {
  void operator()(iconv_t handle) const { iconv_close(handle); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Opening a conversion is far dearer than running one, so each thread keeps
// its two conversions open and resets their state before each text.
Result<iconv_t> conversion(IconvHandle& cached, const char* to, const char* from) {
  if (!cached) {
    iconv_t raw = iconv_open(to, from);
    // iconv_open signals failure with -1, not null, so it is tested before the pointer takes the
    // handle.
    if (raw == reinterpret_cast<iconv_t>(-1)) {
      return Error{std::string("no conversion from ") + from + " to " + to + " on this system"};
    }
    cached.reset(raw);
  }
  iconv(cached.get(), nullptr, nullptr, nullptr, nullptr);
  return cached.get();
}

Result<std::string> convert(IconvHandle& cached, std::string_view text, const char* to, const char* from) {
  auto handle = conversion(cached, to, from);
  if (!handle) return handle.error();
  // The extra 4 keep the buffer non-empty for empty text; the unused tail is cut off below.
  std::string out(text.size() * 4 + 4, '\0');
  char* input = const_cast<char*>(text.data());
  size_t inputLeft = text.size();
  char* output = out.data();
  size_t outputLeft = out.size();
  if (iconv(*handle, &input, &inputLeft, &output, &outputLeft) == static_cast<size_t>(-1)) {
    return Error{std::string("text is not valid ") + from + " at byte " + std::to_string(text.size() - inputLeft)};
  }
  out.resize(out.size() - outputLeft);
  return out;
}

}  // namespace

Result<std::string> gbkToUtf8(std::string_view gbk) {
  // Each direction needs its own handle, as conversion() ignores the names once one is open.
  thread_local IconvHandle cached;
  return convert(cached, gbk, "UTF-8", "GBK");
}

Result<std::string> utf8ToGbk(std::string_view utf8) {
  thread_local IconvHandle cached;
  return convert(cached, utf8, "GBK", "UTF-8");
}

}  // namespace qm
