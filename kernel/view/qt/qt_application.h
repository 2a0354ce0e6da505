// Starting Qt for the window: the application object on the window system,
// Qt's own translations in the language the window shows, and a check
// that the installed fonts can draw the window's texts.
#pragma once

#include <QApplication>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "kernel/core/window_description.h"

namespace qm::kernel {

// The one line that stands for Qt's own report (and its abort) when no
// display can be reached.
inline constexpr char kNoDisplayMessage[] =
    "Quillmark: no display is available; to see without a window what it would keep and delete, "
    "run: quillmark-cli PATH";

// The application on the window system Qt picks. When no display can be
// reached it prints kNoDisplayMessage on stderr and ends the process with
// status 1. Qt's own messages from the start-up are printed only when it
// succeeds. `argc` and `argv` must outlive the application.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

// Qt's own texts (the message boxes' standard buttons: OK, Cancel) in
// `language` ("zh", "en"), the language the window shows, so that a box
// speaks one language; a language replaces the one before, and nothing
// changes for an empty one. Says so on stderr when Qt's translations for it
// are not installed. REQUIRES: a QCoreApplication exists.
void useQtTranslations(const std::string& language);

// The texts the window shows: the window's caption, the labels', buttons'
// and menu items' texts (UTF-8), and the message boxes' standard buttons.
QStringList windowTexts(const WindowDescription& window);

// The first character of `texts` that no installed font can draw, or
// nothing. Spaces and control characters need no glyph.
std::optional<char32_t> firstUndrawableCharacter(const QStringList& texts);

// Says once on stderr, naming the font package to install, when the
// installed fonts cannot draw every text of the window. The check runs when
// a window of the application is first exposed, right before its first
// paint: the window is on screen without waiting for it, and the font
// database and the fonts it needs are the ones that paint loads anyway.
// The window's texts are taken now.
void warnWhenFontsCannotDraw(const WindowDescription& window);

}  // namespace qm::kernel
