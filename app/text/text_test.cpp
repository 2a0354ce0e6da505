// The text and size rules, run through the real kernel: the program is
// started headless so that the routines' cells are bound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/bound_cells.h"
#include "app/testing/test_program.h"
#include "app/text/file_size.h"
#include "app/text/pointer_text.h"
#include "app/text/text.h"
#include "app/text/text_array.h"
#include "app/text/text_between.h"
#include "app/worker/classification.h"
#include "platform/code_page.h"
#include "platform/testing/sized_file.h"
#include "platform/testing/temp_folder.h"

namespace qm::app {
namespace {

namespace fs = std::filesystem;

// Converts a UTF-8 literal to the code page the routines work in. A failed conversion is reported
// without stopping the test, since a function that returns a value can't use ASSERT_TRUE.
std::string gbk(std::string_view utf8) {
  auto converted = platform::utf8ToGbk(utf8);
  EXPECT_TRUE(converted.ok());
  return converted.ok() ? *converted : std::string();
}

class TextRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestProgram::get(); }

  std::string fileOf(const std::string& name, std::uintmax_t bytes) {
    const fs::path path = folder_ / name;
    platform::testing::makeSizedFile(path, bytes);
    return path.string();
  }

  platform::testing::TempFolder temp_;
  // Declared after temp_ because members are initialized in declaration order and this one reads
  // temp_'s path.
  const fs::path folder_{temp_.path()};
};

TEST_F(TextRulesTest, FileSizeKbRoundsUp) {
  struct Case {
    std::uintmax_t bytes;
    int64_t kilobytes;
  };
  // Each started kilobyte counts as a whole one: 1025 bytes are 1024 + 1 and give 2. The last row
  // is 3 GiB plus one byte, so 3145728 + 1; a signed 32-bit byte count could hold neither of the
  // last two sizes.
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {1023, 1},
                        {1024, 1},
                        {1025, 2},
                        {1536, 2},
                        {1048576, 1024},
                        {1048577, 1025},
                        // Files of 2 GiB and more count right.
                        {2147483648u, 2097152},
                        {3221225473u, 3145729}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The size is part of the name, so each case gets a file of its own, such as "f1025".
    const std::string path = fileOf(std::string("f").append(std::to_string(c.bytes)), c.bytes);
    EXPECT_EQ(fileSizeKb(path.c_str()), c.kilobytes);
  }
  // Failure is -1, which keeps it apart from the 0 of an empty file.
  EXPECT_EQ(fileSizeKb((folder_ / "missing").string().c_str()), -1);
  EXPECT_EQ(fileSizeKb(folder_.string().c_str()), -1) << "a folder is no file";
}

TEST_F(TextRulesTest, SizeReadOutLineShowsWholeMebibytes) {
  struct Case {
    int64_t kilobytes;
    const char* line;
  };
  // Kilobytes are divided by 1024 and the fraction is dropped: 10239 / 1024 is just under 10 and
  // shows 9M. The -1 of a failed size shows 0M, where rounding down would give -1M. The last row
  // needs more than 32 bits for its kilobytes.
  const Case cases[] = {
      {0, "文件总大小:0M"},          {1023, "文件总大小:0M"}, {1536, "文件总大小:1M"},
      {2047, "文件总大小:1M"},       {2048, "文件总大小:2M"}, {10239, "文件总大小:9M"},
      {1048576, "文件总大小:1024M"}, {-1, "文件总大小:0M"},   {5368709120, "文件总大小:5242880M"}};
  const std::string label = gbk("文件总大小:");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    const Text line = sizeReadOutLine(label.c_str(), c.kilobytes);
    EXPECT_EQ(line.view(), gbk(c.line));
  }
}

TEST_F(TextRulesTest, TextBetweenTable) {
  struct Case {
    const char* source;
    const char* left;
    const char* right;
    const char* result;
  };
  // The right marker is searched for only after the left one: in "a)b(7)c" the first ")" is passed
  // over, and in "((3))" the text runs from the first "(" to the next ")", which gives "(3". A
  // missing marker and two adjacent markers both give an empty text.
  const Case cases[] = {
      {"abc(12).zip", "(", ")", "12"},
      {"abc.zip", "(", ")", ""},
      {"abc(12.zip", "(", ")", ""},
      {"a()b", "(", ")", ""},
      {"a)b(7)c", "(", ")", "7"},
      {"((3))", "(", ")", "(3"},
      // The quote escape stands for a double quote, in either marker.
      {"say \"hi\" now", "#引号", "#引号", "hi"},
      {"xa\"\"by", "a#引号#引号b", "y", ""},
      {"xa\"\"byz", "x", "a#引号#引号b", ""},
      {"qa\"\"bq", "q", "q", "a\"\"b"},
      {"版本(3)", "(", ")", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string source = gbk(c.source);
    const std::string left = gbk(c.left);
    const std::string right = gbk(c.right);
    const Text between = textBetween(source.c_str(), left.c_str(), right.c_str(), 0, false);
    EXPECT_EQ(between.view(), gbk(c.result));
    // Markers resolved once serve any number of calls alike.
    const BetweenMarkers markers(left.c_str(), right.c_str());
    // The second call would show it if the first had changed the resolved markers.
    for (int call = 0; call < 2; ++call) {
      EXPECT_EQ(textBetween(source.c_str(), markers, 0, false).view(), gbk(c.result));
    }
  }
}

TEST_F(TextRulesTest, TextUpToRightMarkerIsTheRestOfTextBetween) {
  struct Case {
    const char* source;
    int32_t from;
    const char* result;
  };
  // Positions count bytes from 1, so in "abc(12).zip" the "(" is byte 4 and the search starts at
  // 5. In "版本(3)" the two characters take two bytes each in GBK, which puts the "3" at 6. For
  // "x(7)", 5 is the length plus one, the highest start allowed.
  const Case cases[] = {{"abc(12).zip", 5, "12"}, {"abc(12.zip", 5, ""}, {"a()b", 3, ""},
                        {"((3))", 2, "(3"},       {"x(7)", 5, ""},       {"版本(3)", 6, "3"}};
  const BetweenMarkers markers("(", ")");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string source = gbk(c.source);
    EXPECT_EQ(textUpToRightMarker(source, markers, c.from, false), gbk(c.result));
  }
}

TEST_F(TextRulesTest, GroupKeyAndVersionMarker) {
  struct Case {
    const char* name;
    const char* key;      // the name without its version text; null for none
    const char* version;  // the version text
  };
  // The key keeps the brackets and drops what is between them, so "plan.~(12).dat" and
  // "plan.~(3).dat" share the key "plan.~().dat". The version stays a text: "3a" and a number too
  // long for 32 bits come back unchanged, while "abc" and an empty pair of brackets are no
  // version.
  const Case cases[] = {
      {"plan.~(12).dat", "plan.~().dat", "12"},
      {"plan.~(3).dat", "plan.~().dat", "3"},
      {"plan_~(7).dat", "plan_~().dat", "7"},
      {"plan.~(7).csv", "plan.~().csv", "7"},
      {"plan.~.dat", nullptr, nullptr},
      {"readme.txt", nullptr, nullptr},
      {"x.~(-2).dat", "x.~().dat", "-2"},
      {"x.~(3a).dat", "x.~().dat", "3a"},
      {"x.~().dat", nullptr, nullptr},
      {"x.~(abc).dat", nullptr, nullptr},
      // Nothing before the byte in front of the "~" names no file.
      {"~(2).dat", nullptr, nullptr},
      {"a~(2).dat", nullptr, nullptr},
      {"ab~(2).dat", "ab~().dat", "2"},
      // The marker is the first "~" directly followed by "(": a "(" earlier
      // in the name is no version, and neither is one after a later "~".
      {"budget(2019).~(3).xlsx", "budget(2019).~().xlsx", "3"},
      {"photo(1).jpg", nullptr, nullptr},
      {"a.~b.~(3).dat", nullptr, nullptr},
      {"x~y~(3).dat", nullptr, nullptr},
      {"a.~ (3).dat", nullptr, nullptr},
      {"p.~(1.dat", nullptr, nullptr},
      {"p.~((2)).dat", "p.~()).dat", "(2"},
      {"a\\b.~(2).dat", "a\\b.~().dat", "2"},
      {"h.~(99999999999).dat", "h.~().dat", "99999999999"},
      {"v.~(1)(2).dat", "v.~()(2).dat", "1"},
      // 亊 is 0x81 0x7E: its second byte is no "~".
      {"亊.~(4).dat", "亊.~().dat", "4"},
      {"亊(4).dat", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = gbk(c.name);
    const auto versioned = versionedNameOf(name.c_str());
    // This has to be an ASSERT: if a name with a null key were taken as versioned, the code below
    // would pass that null pointer to gbk.
    ASSERT_EQ(versioned.has_value(), c.key != nullptr);
    if (versioned) {
      EXPECT_EQ(versioned->groupKey, gbk(c.key));
      // The expected versions are plain ASCII, which GBK leaves unchanged, so they need no
      // conversion.
      EXPECT_EQ(versioned->version.text, c.version);
    }
  }
}

// Uses no fixture, as none of these checks makes a kernel call or allocates a text.
TEST(TextValueTest, EqualityAndTruncation) {
  EXPECT_TRUE(textEquals("History", "History"));
  EXPECT_FALSE(textEquals("History", "history"));
  EXPECT_TRUE(textEquals(Text().view(), ""));
  struct Case {
    double value;
    int64_t truncated;
  };
  // The negative rows tell truncation from other roundings: -0.5 gives 0 where rounding down gives
  // -1, and -2.9 gives -2 where rounding to nearest gives -3.
  for (const Case c :
       {Case{2.5, 2}, {-2.5, -2}, {2.9, 2}, {-2.9, -2}, {-0.5, 0}, {1023.999, 1023}}) {
    EXPECT_EQ(truncateToInteger(c.value), c.truncated) << c.value;
  }
}

TEST_F(TextRulesTest, JoiningSkipsNullPieces) {
  const Text null;
  const Text joined = joinTexts({"a", null.view(), "bc"});
  EXPECT_EQ(joined.view(), "abc");
}

TEST_F(TextRulesTest, PointerTextsRoundTrip) {
  const std::string bytes = gbk("历史~(2).dat");
  const Text text = Text::copyOf(bytes);
  const uintptr_t address = textAddress(text, {0x04010008, 0x15C});
  EXPECT_EQ(address, reinterpret_cast<uintptr_t>(text.data()));
  EXPECT_EQ(text.view(), bytes) << "the text is left untouched";
  EXPECT_EQ(textFromAddress(address).view(), bytes);
  const Text empty = textFromAddress(0);
  // Null doesn't survive the round trip: a null text has address 0, and address 0 comes back as an
  // empty text with a block of its own.
  EXPECT_FALSE(empty.isNull());
  EXPECT_EQ(empty.view(), "");
  EXPECT_EQ(textAddress(Text(), {0x04010008, 0x186}), 0u);
}

TEST_F(TextRulesTest, TextArrayCountsFromOne) {
  TextArray array;
  EXPECT_EQ(array.size(), 0u);
  // A literal picks the copying overload, because Text has no implicit conversion from a character
  // pointer.
  array.append("a");
  array.append("b");
  EXPECT_EQ(array.element(1, {1, 1}), "a");
  EXPECT_EQ(array.element(2, {1, 1}), "b");
  array.clear();
  EXPECT_EQ(array.size(), 0u);
}

using TextArrayDeathTest = TextRulesTest;

TEST_F(TextArrayDeathTest, AnIndexOutsideTheElementsIsARunTimeError) {
  // In this style the child process runs the test binary afresh up to the death statement instead
  // of carrying on from a bare fork, which matters once the process has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int32_t index;
    const char* report;
  };
  // The array holds one element, so 0 is below the range and gives code 4, and 2 is above it and
  // gives code 1. The report prints the routine without its leading zero; the position isn't
  // checked here.
  for (const Case c : {Case{0, "Run-time error 4 in routine 0x4010108"},
                       Case{2, "Run-time error 1 in routine 0x4010108"}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EXIT(
        {
          TextArray array;
          array.append("a");
          array.element(c.index, {0x04010108, 0x5DB});
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), c.report);
  }
}

using PlatformCallDeathTest = TextRulesTest;

TEST_F(PlatformCallDeathTest, AnotherWordCountThanTheFunctionTakesIsRunTimeError6AtTheCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // TranslateMessage takes one argument, the message's address, so the two words given here don't
  // match. EXPECT_EXIT also requires a normal exit with EXIT_FAILURE; being ended by a signal
  // would not pass.
  EXPECT_EXIT(dllCommand(Cell::IdDllTranslateMessage, {0x04010009, 0x76}, {0, 0}),
              ::testing::ExitedWithCode(EXIT_FAILURE),
              "Run-time error 6 in routine 0x4010009 at position 0x76");
}

}  // namespace
}  // namespace qm::app
