// Qt's start-up pieces on the offscreen platform: the message boxes' buttons
// in the language the window shows, and the font check over the
// window's texts.
#include "kernel/view/qt/qt_application.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "kernel/core/code_page.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "kernel_qt_application_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: once a window has been shown, Qt's devices do not
  // survive the application's destruction among the exit handlers.
  static QApplication* const app = [] { return openApplication(argc, argv).release(); }();
  return *app;
}

TEST(QtApplicationTest, MessageBoxButtonsSpeakTheLanguageTheWindowShows) {
  application();
  struct Case {
    std::string language;
    const char *ok, *cancel;
  };
  const Case cases[] = {
      {"zh", "确定", "取消"}, {"", "确定", "取消"}, {"en", "OK", "Cancel"}, {"zh", "确定", "取消"}};
  for (const Case& c : cases) {
    useQtTranslations(c.language);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Notice"), QStringLiteral("Delete?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(c.ok)) << c.language;
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << c.language;
  }
}

TEST(QtApplicationTest, WindowTextsAreTheUnitsTextsAndTheStandardButtons) {
  application();
  useQtTranslations("zh");
  const QStringList texts = windowTexts(testing::testWindow());
  for (const char* text : {"Test window", "删除", "清空", "▼保留文件", "确定", "取消"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
}

TEST(QtApplicationTest, FontCheckFindsTheFirstCharacterNoFontDraws) {
  application();
  struct Case {
    QStringList texts;
    std::optional<char32_t> missing;
  };
  const Case cases[] = {
      {{QStringLiteral("Quillmark")}, std::nullopt},
      {{QStringLiteral(" \t\n")}, std::nullopt},
      {windowTexts(testing::testWindow()), std::nullopt},
      {{QStringLiteral("ok"), QString::fromUcs4(U"a\U0010FFFDb\U0010FFFC")}, U'\U0010FFFD'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(firstUndrawableCharacter(c.texts), c.missing);
  }
}

// The check waits for the first window to be exposed, warns once then, and
// stays quiet for every window after it.
TEST(QtApplicationTest, FontCheckWarnsOnceWhenTheFirstWindowIsExposed) {
  application();
  WindowDescription window = testing::testWindow();
  window.units.front().text = textFromUtf8("\xF4\x8F\xBF\xBD");  // U+10FFFD, which no font draws

  ::testing::internal::CaptureStderr();
  warnWhenFontsCannotDraw(window);
  QCoreApplication::processEvents();
  const std::string beforeExposure = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(beforeExposure, "");

  ::testing::internal::CaptureStderr();
  for (int shown = 0; shown < 2; ++shown) {
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  }
  const std::string afterExposure = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      afterExposure,
      "Quillmark: no installed font can draw the window's texts (U+10FFFD \"\xF4\x8F\xBF\xBD\" "
      "has none), so they show as empty boxes; on Debian: apt-get install fonts-wqy-microhei\n");
}

}  // namespace
}  // namespace qm::kernel
