#include "kernel/core/code_page.h"

#include "platform/code_page.h"

namespace qm::kernel {
namespace {

// What a display shows of bytes that do not convert: the ASCII bytes as they
// are, every other byte as '?'. A display never fails.
std::string asciiOnly(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes) shown.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
  return shown;
}

}  // namespace

std::string utf8FromText(std::string_view text) {
  auto utf8 = platform::gb18030ToUtf8(text);
  return utf8 ? std::move(*utf8) : asciiOnly(text);
}

std::optional<std::string> exactTextFromUtf8(std::string_view utf8) {
  auto text = platform::utf8ToGb18030(utf8);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::string textFromUtf8(std::string_view utf8) {
  auto text = platform::utf8ToGb18030(utf8);
  return text ? std::move(*text) : asciiOnly(utf8);
}

}  // namespace qm::kernel
