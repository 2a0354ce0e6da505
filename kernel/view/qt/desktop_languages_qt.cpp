/*
 * Returns the system locale's user interface languages in Qt's order, each converted to UTF-8.
 */
#include <QLocale>

#include "kernel/view/desktop_languages.h"

namespace qm::kernel {

std::vector<std::string> desktopLanguages() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale::system().uiLanguages())
    languages.push_back(language.toStdString());
  return languages;
}

}  // namespace qm::kernel
