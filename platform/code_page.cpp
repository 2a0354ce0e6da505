#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace qm::platform {
namespace {

// One iconv descriptor per thread and direction: descriptors carry shift state
// and must not be shared between threads, and opening one per call is costly
// for a scan that converts every file name.
class Converter {
 public:
  Converter(const char* to, const char* from)
      : descriptor_(iconv_open(to, from)),
        failure_(std::string("cannot convert the text from ") + from + " to " + to) {}
  ~Converter() {
    if (isOpen()) iconv_close(descriptor_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  Result<std::string> convert(std::string_view text) {
    // ASCII is the same in every code page here, and most file names are
    // ASCII: only other texts go through iconv.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return std::string(text);
    }
    if (!isOpen()) return Error{failure_};
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t used = 0;
    while (true) {
      char* outPosition = out.data() + used;
      std::size_t outLeft = out.size() - used;
      const std::size_t status = iconv(descriptor_, &in, &inLeft, &outPosition, &outLeft);
      used = out.size() - outLeft;
      if (status != static_cast<std::size_t>(-1)) break;
      // EILSEQ: invalid input or a character the target lacks; EINVAL: the
      // text ends inside a character.
      if (errno != E2BIG) return Error{failure_};
      out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
  }

 private:
  bool isOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t descriptor_;
  std::string failure_;
};

}  // namespace

Result<std::string> gb18030ToUtf8(std::string_view text) {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.convert(text);
}

Result<std::string> utf8ToGb18030(std::string_view text) {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.convert(text);
}

Result<std::string> gbkToUtf8(std::string_view text) {
  thread_local Converter converter("UTF-8", "GBK");
  return converter.convert(text);
}

Result<std::string> utf8ToGbk(std::string_view text) {
  thread_local Converter converter("GBK", "UTF-8");
  return converter.convert(text);
}

}  // namespace qm::platform
