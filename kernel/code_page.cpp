/*
 * Converts text between GB18030 and UTF-8. Both public functions go through convert, which opens
 * its own iconv descriptor for each call, so calls share no state.
 */
#include "kernel/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace qm::kernel {
namespace {

// Converts with iconv; a byte sequence that cannot be converted becomes '?',
// so that a display never fails.
std::string convert(const char* to, const char* from, std::string_view input) {
  iconv_t cd = iconv_open(to, from);
  // Without a converter the input comes back unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);
  std::string output;
  std::vector<char> buffer(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
    // E2BIG only means that the buffer is full, and the loop goes on with the rest. Any other
    // error skips one input byte.
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      output.push_back('?');
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return output;
}

}  // namespace

std::string utf8FromText(std::string_view text) { return convert("UTF-8", "GB18030", text); }
std::string textFromUtf8(std::string_view utf8) { return convert("GB18030", "UTF-8", utf8); }

}  // namespace qm::kernel
