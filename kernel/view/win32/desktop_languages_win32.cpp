/*
 * Answers a single name, the locale of the user's interface language, such as "de-DE", or "en-US"
 * when Windows names none.
 */
#include <windows.h>

#include "kernel/view/desktop_languages.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {

std::vector<std::string> desktopLanguages() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID locale = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (::LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {"en-US"};
  return {platform::fromWide(name)};
}

}  // namespace qm::kernel
