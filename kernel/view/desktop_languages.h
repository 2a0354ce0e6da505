// The languages the desktop asks programs to speak, most preferred first
// (BCP 47 tags or locale names). One file per window system: Qt's
// QLocale::uiLanguages() (on Linux from LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG), GetUserDefaultUILanguage on Windows, and the same variables read
// directly where the kernel has no Qt.
#pragma once

#include <string>
#include <vector>

namespace qm::kernel {

std::vector<std::string> desktopLanguages();

}  // namespace qm::kernel
