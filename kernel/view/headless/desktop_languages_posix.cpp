#include <cstdlib>
#include <string_view>

#include "kernel/view/desktop_languages.h"

namespace qm::kernel {

// LANGUAGE is a list ("fr:zh_CN"); the first of LC_ALL, LC_MESSAGES and LANG
// that is set names the locale.
std::vector<std::string> desktopLanguages() {
  std::vector<std::string> languages;
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (colon != 0) languages.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      languages.emplace_back(value);
      break;
    }
  }
  if (languages.empty()) languages.emplace_back("C");
  return languages;
}

}  // namespace qm::kernel
