#include "kernel/core/text_catalogue.h"

#include <gtest/gtest.h>

#include <iterator>

namespace qm::kernel {
namespace {

// A catalogue of the shapes a program's texts take; none of them is a
// program's own.
const qm_translation kEntries[] = {
    {"窗口", "Window"},
    {"大小:{mib:d}M", "Size: {mib:d}M"},
    {"1 个", "1 item"},
    {"{n:d} 个", "{n:d} items"},
    {"完成！未能处理 {items:phrase}：{names}", "Done. Left {items:phrase}: {names}"},
    {"完成！未能处理 {items:phrase}：{names} 等", "Done. Left {items:phrase}: {names} and more"},
    {"{caption:phrase} - 已找到 {n:d} 个 - {folder}", "{caption:phrase} - {n:d} found - {folder}"},
    {"{first:phrase}；{second:phrase}", "{first:phrase}; {second:phrase}"},
    {"读取：{what:phrase}", "unread: {what:phrase}"},
    {"括号{{{n:d}}}", "braces{{{n:d}}}"},
    // Left out: not patterns, or fields that differ.
    {"坏{", "bad"},
    {"坏}", "bad"},
    {"{a}{b}", "{a} {b}"},
    {"{a:x}", "{a:x}"},
    {"差 {a}", "differs {b}"},
    {"差 {a:d}", "differs {a}"},
};
const qm_text_catalogue kCatalogue{"zh", "en", static_cast<uint32_t>(std::size(kEntries)),
                                   kEntries};

TEST(TextCatalogue, ShowsTheProgramsTextsInTheCataloguesLanguage) {
  const TextCatalogue english(kCatalogue, {"en-US", "en"});
  EXPECT_EQ(english.language(), "en");
  EXPECT_EQ(english.entryCount(), 10u);
  struct Case {
    std::string_view text, shown;
  };
  const Case cases[] = {
      {"窗口", "Window"},
      {"窗口 ", "窗口 "},  // no entry takes it: as it is
      {"大小:4M", "Size: 4M"},
      {"大小:-1M", "Size: -1M"},
      {"大小:xM", "大小:xM"},  // not a number
      {"大小:M", "大小:M"},    // a field is never empty
      {"1 个", "1 item"},      // the text without fields before the pattern
      {"12 个", "12 items"},
      {"完成！未能处理 1 个：a.txt", "Done. Left 1 item: a.txt"},
      // The pattern with more fixed text takes the text; a name stays as it is.
      {"完成！未能处理 4 个：窗口、b 等", "Done. Left 4 items: 窗口、b and more"},
      {"窗口 - 已找到 20 个 - /h/History/a/", "Window - 20 found - /h/History/a/"},
      {"Quillmark - 已找到 20 个 - /h/已找到 2 个 - /",
       "Quillmark - 20 found - /h/已找到 2 个 - /"},
      {"读取：3 个；读取：1 个", "unread: 3 items; unread: 1 item"},
      // A list splits a phrase, never a whole text.
      {"1 个；1 个", "1 个；1 个"},
      {"括号{7}", "braces{7}"},
      {"坏{", "坏{"},
      {"差 x", "差 x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(english.shown(c.text), c.shown) << c.text;
}

TEST(TextCatalogue, FollowsTheFirstLanguageOfTheDesktopThatItSpeaks) {
  struct Case {
    std::vector<std::string> desktop;
    std::string_view language;
  };
  const Case cases[] = {
      {{"en-US", "en"}, "en"},
      {{"zh-CN", "zh-Hans-CN", "zh"}, "zh"},
      {{"zh_TW.UTF-8"}, "zh"},
      {{"fr", "fr-FR", "zh-CN"}, "zh"},
      {{"fr", "en-GB", "zh-CN"}, "en"},
      {{"de"}, "en"},  // none it speaks: the catalogue's
      {{"C"}, "en"},
      {{}, "zh"},  // nothing asked: the program's own
  };
  for (const Case& c : cases) {
    const TextCatalogue shown(kCatalogue, c.desktop);
    EXPECT_EQ(shown.language(), c.language) << (c.desktop.empty() ? "" : c.desktop.front());
    EXPECT_EQ(shown.shown("窗口"), c.language == "en" ? "Window" : "窗口");
  }
  EXPECT_EQ(TextCatalogue().shown("窗口"), "窗口");
}

TEST(PrimaryLanguage, IsTheTagsFirstPartInLowerCase) {
  EXPECT_EQ(primaryLanguage("zh-Hans-CN"), "zh");
  EXPECT_EQ(primaryLanguage("ZH_cn.UTF-8"), "zh");
  EXPECT_EQ(primaryLanguage("en@euro"), "en");
  EXPECT_EQ(primaryLanguage(""), "");
}

}  // namespace
}  // namespace qm::kernel
