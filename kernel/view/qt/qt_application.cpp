/*
 * Starts the QApplication, keeps Qt's own texts in the window's language and looks for characters
 * that no installed font draws. openApplication holds Qt's messages back with a temporary handler
 * and prints them once the application stands. The font check has two steps: the texts are
 * gathered when it is requested, and an event filter examines them at the first expose event.
 * useQtTranslations has to run before the texts are gathered, or the button texts checked are
 * those of another language. The held messages and the current translator are static and unlocked.
 */
#include "kernel/view/qt/qt_application.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/code_page.h"

namespace qm::kernel {
namespace {

constexpr char kQtTranslationsPackage[] = "qt6-translations-l10n";
constexpr char kQtSourceLanguage[] = "en";

// Qt's messages while the application starts. A platform that cannot start
// ends in a fatal message (and an abort); it becomes the one line instead.
std::vector<std::string>& startMessages() {
  static std::vector<std::string> messages;
  return messages;
}

// Returning from a fatal message would let Qt abort, so the process ends here. _Exit skips
// destructors and exit handlers, which would meet a half-built application.
void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  startMessages().push_back(qFormatLogMessage(type, context, message).toStdString());
}

bool needsNoGlyph(char32_t character) {
  return QChar::isSpace(character) || QChar::category(character) == QChar::Other_Control;
}

bool fontDraws(const QString& family, char32_t character) {
  return QFontMetrics(QFont(family)).inFontUcs4(character);
}

void warnOfUndrawableCharacter(const QStringList& texts) {
  const auto missing = firstUndrawableCharacter(texts);
  if (!missing) return;
  // %04X pads short code points and lets long ones grow: U+00E9 keeps its zeros, U+10FFFD shows
  // six digits.
  std::fprintf(stderr,
               "Quillmark: no installed font can draw the window's texts (U+%04X "
               "\"%s\" has none), so they show as empty boxes; on Debian: apt-get install %s\n",
               static_cast<unsigned>(*missing),
               QString::fromUcs4(&*missing, 1).toStdString().c_str(), kTextFontPackage);
}

// Watches the application's events for the first exposure of a window, runs
// the font check there, before the exposure is handled (and painted), and
// goes away.
class FontCheckAtFirstExposure : public QObject {
 public:
  // The application is the parent, so a filter that never sees an exposure is deleted along with
  // it.
  explicit FontCheckAtFirstExposure(QStringList texts)
      : QObject(QCoreApplication::instance()), texts_(std::move(texts)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !checked_) {
      checked_ = true;
      QCoreApplication::instance()->removeEventFilter(this);
      warnOfUndrawableCharacter(texts_);
      // The filter is still running its own method here, so deletion waits for the event loop.
      deleteLater();
    }
    // The base class returns false, so the exposure goes on to the window and is painted as usual.
    return QObject::eventFilter(watched, event);
  }

 private:
  QStringList texts_;
  bool checked_ = false;
};

}  // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv) {
  // Set before the constructor, where the platform is loaded, and taken back right after it, so
  // later messages go their normal way.
  const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  for (const std::string& message : startMessages()) std::fprintf(stderr, "%s\n", message.c_str());
  startMessages().clear();
  return application;
}

void useQtTranslations(const std::string& language) {
  // The translator is a child of the application; QPointer turns null if the application deletes
  // it, which prevents a second delete.
  static QPointer<QTranslator> installed;
  static std::string installedLanguage;
  // Qt's own texts are English.
  const std::string wanted = language == kQtSourceLanguage ? std::string() : language;
  // English counts as the empty language. Going from "zh" to "en" passes this line and removes the
  // translator; "en" as the first call returns here, as nothing is installed.
  if (language.empty() || wanted == installedLanguage) return;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  // Noted before the load is tried, so asking again for a language whose file is missing does not
  // repeat the warning.
  installedLanguage = wanted;
  if (wanted.empty()) return;
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (translator->load(QLocale(QString::fromStdString(wanted)), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.get());
    // From here the application owns the translator; after a failed load the unique_ptr deletes it
    // instead.
    installed = translator.release();
    return;
  }
  std::fprintf(stderr,
               "Quillmark: Qt's translations for %s are not installed, so the message boxes' "
               "buttons show in English; on Debian: apt-get install %s\n",
               wanted.c_str(), kQtTranslationsPackage);
}

QStringList windowTexts(const WindowDescription& window) {
  QStringList texts;
  for (const UnitDescription& unit : window.units)
    if (!unit.text.empty()) texts.append(QString::fromStdString(utf8FromText(unit.text)));
  // What a message box's standard buttons say, in the language installed.
  texts.append(QCoreApplication::translate("QPlatformTheme", "OK"));
  texts.append(QCoreApplication::translate("QPlatformTheme", "Cancel"));
  return texts;
}

// Tries the default font, then the family that drew the previous such character, and only then all
// families in order. For "ok" and "a", U+10FFFD, "b", the letters pass and U+10FFFD is returned,
// with "b" never examined.
std::optional<char32_t> firstUndrawableCharacter(const QStringList& texts) {
  const QFontMetrics defaultMetrics{QFont()};
  const QStringList families = QFontDatabase::families();
  // The font that drew the last character is the likeliest for the next one.
  qsizetype lastFamily = -1;
  for (const QString& text : texts) {
    // toUcs4() joins surrogate pairs, so a character beyond U+FFFF is tested whole.
    for (const char32_t character : text.toUcs4()) {
      if (needsNoGlyph(character) || defaultMetrics.inFontUcs4(character)) continue;
      if (lastFamily >= 0 && fontDraws(families[lastFamily], character)) continue;
      // Back to -1, which both keeps the search loop going and marks "none found" after it.
      lastFamily = -1;
      for (qsizetype family = 0; family < families.size() && lastFamily < 0; ++family)
        if (fontDraws(families[family], character)) lastFamily = family;
      if (lastFamily < 0) return character;
    }
  }
  return std::nullopt;
}

void warnWhenFontsCannotDraw(const WindowDescription& window) {
  // Not leaked: the application owns the filter, which deletes itself after its one check.
  new FontCheckAtFirstExposure(windowTexts(window));
}

}  // namespace qm::kernel
