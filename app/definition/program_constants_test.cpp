/*
 * Checks the const section twice, first as raw bytes and then inside an image that is written and
 * parsed again. The first test walks givenItems() and compares each item with the builder's bytes,
 * taking the expected texts from kUtf8Texts and converting them to GBK. The second appends to a
 * builder and looks for the given bytes unmoved. The third puts the section beside the library
 * table and the DLL commands and reads their names back through the parser. Each test makes its
 * own builder, so none depends on another's run.
 */
#include "app/definition/program_constants.h"
#include "app/definition/program_libraries.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>

#include "platform/code_page.h"
#include "image/testing/test_image.h"

namespace qm {
namespace {

using namespace program_const;

// The given texts as the user reads them.
const std::map<uint32_t, std::string> kUtf8Texts = {
    {kEmptyText, ""},
    {kHistory, "History"},
    {kAllFiles, "*.*"},
    {kMebibyteSuffix, "M"},
    {kTotalSizeLabel, "文件总大小:"},
    {kTilde, "~"},
    {kCloseParenthesis, ")"},
    {kOpenParenthesis, "("},
    {kKeepSizeLabel, "保留文件大小:"},
    {kDeleteSizeLabel, "待删除大小:"},
    {kWarningTitle, "警告"},
    {kNameMismatch, "文件名不匹配，禁止拖入！"},
    {kBackslash, "\\"},
    {kDot, "."},
    {kDoubleQuote, "\""},
    {kQuoteName, "#引号"},
    {kNoticeTitle, "提示"},
    {kDropFirst, "请先在上方原文件框中拖入指定文件夹"},
    {kConfirmDelete, "此操作不可逆，确认删除？"},
    {kBottomLine, "我也是有底线的"},
    {kDone, "处理完毕！"},
    {kKernel32, "kernel32"},
    {kUser32, "user32"},
    {kLstrcpynA, "lstrcpynA"},
    {kPeekMessageA, "PeekMessageA"},
    {kTranslateMessage, "TranslateMessage"},
    {kDispatchMessageA, "DispatchMessageA"},
};

// Reads up to the first NUL, so a text stored without its terminator would run on into the next
// item and fail the comparison.
std::string textAt(const std::vector<std::byte>& bytes, uint32_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}

TEST(ProgramConstants, EveryItemLiesAtItsOffset) {
  const ConstSectionBuilder builder;
  const auto& bytes = builder.bytes();
  ASSERT_EQ(builder.size(), kGivenSize);
  size_t texts = 0;
  for (const ConstItem& item : givenItems()) {
    SCOPED_TRACE(item.offset);
    switch (item.kind) {
      case ConstKind::kText: {
        auto utf8 = kUtf8Texts.find(item.offset);
        ASSERT_NE(utf8, kUtf8Texts.end());
        auto gbk = platform::utf8ToGbk(utf8->second);
        ASSERT_TRUE(gbk.ok()) << gbk.error().message;
        EXPECT_EQ(textAt(bytes, item.offset), *gbk);
        ++texts;
        break;
      }
      case ConstKind::kReal: {
        double value;
        // Items are packed without alignment (1024.0 starts at the odd offset 0x0D), so the eight
        // bytes are copied out rather than read through a double pointer.
        std::memcpy(&value, bytes.data() + item.offset, 8);
        EXPECT_EQ(value, item.real);
        break;
      }
      case ConstKind::kArrayTemplate:
        // The template is two words, the dimension count 1 and then the length 0, which fill 0x35
        // to 0x3C right up to the next item.
        EXPECT_EQ(testing::getU32(bytes, item.offset), 1u);
        EXPECT_EQ(testing::getU32(bytes, item.offset + 4), 0u);
        break;
    }
  }
  // The lookup above proves that each text item has an entry in the map; equal counts prove the
  // reverse, that no entry lacks its item.
  EXPECT_EQ(texts, kUtf8Texts.size());
}

TEST(ProgramConstants, AppendingKeepsTheGivenOffsets) {
  ConstSectionBuilder builder;
  // A copy and not a reference, because the appends below change the builder's own vector.
  const std::vector<std::byte> given = builder.bytes();
  EXPECT_EQ(builder.appendText("/"), kGivenSize);
  // "/" took two bytes with its NUL, so "ab" starts at +2; it takes three, which puts the raw
  // bytes at +5, and these get no NUL, so the size ends at +7.
  EXPECT_EQ(builder.appendText("ab"), kGivenSize + 2);
  const std::byte raw[] = {std::byte{1}, std::byte{2}};
  EXPECT_EQ(builder.appendBytes(raw), kGivenSize + 5);
  EXPECT_EQ(builder.size(), kGivenSize + 7);
  EXPECT_TRUE(std::equal(given.begin(), given.end(), builder.bytes().begin()));
  EXPECT_EQ(textAt(builder.bytes(), kGivenSize + 2), "ab");
}

TEST(ProgramConstants, TablesLieWhereTheImageNeedsThem) {
  ImageContents contents = testing::sampleContents();
  contents.dllCommands = programDllCommands();
  contents.libraries = programSupportLibraries();
  const ConstSectionBuilder constants;
  contents.sections[0].data = constants.bytes();
  // The size in memory is set along with the data, so that both describe the same section.
  contents.sections[0].memorySize = constants.size();
  auto bytes = writeImage(contents);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  auto image = ProgramImage::parse(*bytes, kNativeFieldWidth);
  ASSERT_TRUE(image.ok()) << image.error().message;

  // The library table, 0xEE bytes with its closing entry, ends at the first header.
  EXPECT_EQ(image->chain().front().headerOffset, 0x78u + 0xEEu);
  EXPECT_EQ(image->contents().libraries, programSupportLibraries());
  EXPECT_EQ(image->contents().libraries[1].identifier, "{9DA96BF9CEBD45c5BFCF94CBE61671F5}");
  const char* expected[][2] = {{"kernel32", "lstrcpynA"},
                               {"user32", "PeekMessageA"},
                               {"user32", "TranslateMessage"},
                               {"user32", "DispatchMessageA"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(image->dllLibraryName(i), expected[i][0]);
    EXPECT_EQ(image->dllFunctionName(i), expected[i][1]);
  }
  const char* displayNames[] = {"系统核心支持库", "拖放支持库", "扩展界面支持库一", "多线程支持库"};
  for (size_t i = 0; i < 4; ++i) {
    auto utf8 = platform::gbkToUtf8(image->contents().libraries[i].displayName);
    ASSERT_TRUE(utf8.ok());
    EXPECT_EQ(*utf8, displayNames[i]);
  }
}

}  // namespace
}  // namespace qm
