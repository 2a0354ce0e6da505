/*
 * Checks the byte-string text and number commands against tables of inputs and expected results. A
 * test loops over its rows, names the row through SCOPED_TRACE and compares results with
 * EXPECT_EQ, so one failing row does not stop those after it. The GB18030 sample strings are
 * shared by the text tests and put bytes that look like ASCII inside wider characters, where a
 * plain byte search would go wrong. One helper chains find, length and middle the way a caller
 * does, which ties their position counting together. The tests keep no changing state between them
 * and can run in any order.
 */
#include "kernel/core/text_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm::kernel {
namespace {

// GB18030 samples: 历史 (two two-byte characters), 丂 (trail byte 'A'), the
// four-byte form of U+0080 (second and fourth bytes are ASCII digits).
const std::string kHistory = "\xC0\xFA\xCA\xB7";
// The second byte equals ASCII 'A', so a byte search would report a match at position 2, inside
// the character.
const std::string kTrailA = "\x81\x41";
// The 0x30 after the lead byte makes this one character of four bytes, so text appended to it
// starts at position 5.
const std::string kFourByte = "\x81\x30\x81\x30";

// The last row holds two characters but gives 5, four bytes plus one: a length can therefore be
// added to a position.
TEST(TextCommands, LengthCountsBytes) {
  EXPECT_EQ(textLength(""), 0);
  EXPECT_EQ(textLength("abc"), 3);
  EXPECT_EQ(textLength(kHistory), 4);
  EXPECT_EQ(textLength(kFourByte + "x"), 5);
}

// One text and n serve both cutting commands, so a row pins the two ends of the same text
// together.
struct Cut {
  std::string text;
  std::int32_t n;
  std::string left;
  std::string right;
};

// The last row shows that cuts ignore character boundaries: the last 3 of its 5 bytes begin with
// 0xFA, the trail byte of a character whose lead is left behind.
TEST(TextCommands, LeftAndRightParts) {
  const Cut cases[] = {
      {"History", 0, "", ""},
      {"History", -3, "", ""},
      {"History", 1, "H", "y"},
      {"History", 3, "His", "ory"},
      {"History", 7, "History", "History"},
      {"History", 100, "History", "History"},
      {"", 2, "", ""},
      {"a" + kHistory, 3, "a\xC0\xFA", kHistory.substr(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " n=" + std::to_string(c.n));
    EXPECT_EQ(leftText(c.text, c.n), c.left);
    EXPECT_EQ(rightText(c.text, c.n), c.right);
  }
}

TEST(TextCommands, MiddleText) {
  struct Case {
    std::int32_t start;
    std::int32_t length;
    std::string expected;
  };
  // A start below 1 moves to 1 without using up length: -4 with length 2 still gives "ab". Start 5
  // with length 10 has one byte left to give, and start 6, just past the end, gives the empty
  // text.
  const Case cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"}, {5, 1, "e"},   {5, 10, "e"}, {6, 1, ""},
      {100, 1, ""},  {0, 2, "ab"}, {-4, 2, "ab"}, {3, 0, ""},   {3, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
    EXPECT_EQ(middleText("abcde", c.start, c.length), c.expected);
  }
}

struct Find {
  const char* name;
  std::string text;
  std::string sought;
  std::int32_t start;
  LetterCase letterCase;
  // Counted in bytes from 1 over the whole text, not from start; -1 when nothing is found.
  std::int32_t position;
};

TEST(TextCommands, FindText) {
  // Several rows contain the sought bytes but not as whole characters. In the four-byte sample
  // plus "x", the bytes 0x81 0x30 'x' do occur at position 3, but characters start only at 1 and
  // 5, so the result is -1. A match must also end on a boundary: "a\xC0" fails where 0xC0 leads a
  // longer character. A start of 2 inside a two-byte character skips on to the next whole match,
  // at 5.
  const Find cases[] = {
      {"first", "plan.~(12).dat", "~", 1, LetterCase::Exact, 6},
      {"start below 1", "plan.~(12).dat", "(", 0, LetterCase::Exact, 7},
      {"negative start", "abcabc", "b", -5, LetterCase::Exact, 2},
      {"start on the match", "abcabc", "b", 2, LetterCase::Exact, 2},
      {"start past first", "abcabc", "b", 3, LetterCase::Exact, 5},
      {"start past the end", "abc", "c", 4, LetterCase::Exact, -1},
      {"not found", "abc", "x", 1, LetterCase::Exact, -1},
      {"empty sought", "abc", "", 1, LetterCase::Exact, -1},
      {"longer than text", "ab", "abc", 1, LetterCase::Exact, -1},
      {"at the very end", "abc", "bc", 1, LetterCase::Exact, 2},
      {"case counts", "History", "history", 1, LetterCase::Exact, -1},
      {"case ignored", "History", "hISTORY", 1, LetterCase::IgnoreAscii, 1},
      {"case ignored, later match", "plan.Dat.DAT", ".dat", 6, LetterCase::IgnoreAscii, 9},
      {"case ignored, no letters", "a(B)(b", ")(", 1, LetterCase::IgnoreAscii, 4},
      {"0x80 and 0xFF lead nothing", "\x80~\xFF~", "~", 3, LetterCase::Exact, 4},
      {"after two-byte", kHistory + "(", "(", 1, LetterCase::Exact, 5},
      {"two-byte sought", "a" + kHistory, "\xCA\xB7", 1, LetterCase::Exact, 4},
      {"spanning two characters", kHistory, "\xFA\xCA", 1, LetterCase::Exact, -1},
      {"trail byte is not a letter", kTrailA, "A", 1, LetterCase::Exact, -1},
      {"trail byte is never folded", kTrailA + "a", "A", 1, LetterCase::IgnoreAscii, 3},
      {"four-byte digits skipped", kFourByte + "0", "0", 1, LetterCase::Exact, 5},
      {"a four-byte character is one unit", kFourByte + "x", "\x81\x30x", 1, LetterCase::Exact, -1},
      {"four-byte sought", "a" + kFourByte, kFourByte, 1, LetterCase::Exact, 2},
      {"start inside a character", kHistory + kHistory, kHistory.substr(0, 2), 2, LetterCase::Exact,
       5},
      {"truncated lead at the end", "ab\xC0", "\xC0", 1, LetterCase::Exact, 3},
      {"wide name, version marker", kHistory + "x.~(3)" + kHistory, "~(", 1, LetterCase::Exact, 7},
      {"wide name, letter ignored", kHistory + "aB", "b", 1, LetterCase::IgnoreAscii, 6},
      {"wide name, first byte again later", kHistory + "~x~(", "~(", 1, LetterCase::Exact, 7},
      {"wide name, trail byte never starts", kTrailA + kTrailA + "A", "A", 1, LetterCase::Exact, 5},
      {"wide name, trail byte never folded", kTrailA + "a", "a", 1, LetterCase::IgnoreAscii, 3},
      {"wide name, start after a match", "~" + kHistory + "~", "~", 2, LetterCase::Exact, 6},
      {"wide name, match runs into a wide character", kHistory + "a" + kHistory, "a\xC0", 1,
       LetterCase::Exact, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findText(c.text, c.sought, c.start, c.letterCase), c.position);
  }
}

TEST(TextCommands, FindSubTextSearchesFromTheStart) {
  EXPECT_EQ(findSubText("a~b~c", "~", LetterCase::Exact), 2);
  EXPECT_EQ(findSubText("plan.dat", "~", LetterCase::Exact), -1);
  EXPECT_EQ(findSubText(kHistory + "~", "~", LetterCase::Exact), 5);
  EXPECT_EQ(findSubText("ABC", "b", LetterCase::IgnoreAscii), 2);
}

// How the program reads the number between two markers.
std::string textBetween(std::string_view source, std::string_view left, std::string_view right) {
  // Start 0 counts as 1, so the search covers the whole source.
  const std::int32_t found = findText(source, left, 0, LetterCase::Exact);
  if (found == -1) return {};
  // The first byte after the left marker: in "abc(12).zip" the marker is at 4, so p is 5.
  const std::int32_t p = found + textLength(left);
  // Searching from p passes over a right marker that stands before the left one: "a)b(7)c" gives p
  // = 5 and q = 6, not the ")" at 2.
  const std::int32_t q = findText(source, right, p, LetterCase::Exact);
  if (q == -1) return {};
  // With the markers side by side, as in "a()b", q equals p and the length of 0 gives the empty
  // text, the same result as a missing marker.
  return std::string(middleText(source, p, q - p));
}

TEST(TextCommands, TextBetweenParentheses) {
  struct Case {
    std::string source;
    std::string between;
  };
  const Case cases[] = {
      {"abc(12).zip", "12"},
      {"abc.zip", ""},
      {"abc(12.zip", ""},
      {"a()b", ""},
      {"a)b(7)c", "7"},
      {"((3))", "(3"},
      {kHistory + ".~(5).dat", "5"},
      {"x.~(-2).dat", "-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(textBetween(c.source, "(", ")"), c.between);
  }
}

TEST(TextCommands, ReplaceText) {
  struct Case {
    const char* name;
    std::string text;
    std::string old;
    std::string replacement;
    LetterCase letterCase;
    std::string expected;
  };
  const std::string quote = "#\xD2\xFD\xBA\xC5";  // the quote escape #引号
  // The search goes on after the bytes just replaced and never reads the replacement, so "a" to
  // "aa" in "ab" ends at "aab". In "aaa" the first two letters are taken and the third is left,
  // giving "ba".
  const Case cases[] = {
      {"quote escape", quote, quote, "\"", LetterCase::Exact, "\""},
      {"twice between letters", "a" + quote + quote + "b", quote, "\"", LetterCase::Exact,
       "a\"\"b"},
      {"no occurrence", "abc", "x", "y", LetterCase::Exact, "abc"},
      {"not overlapping", "aaaa", "aa", "b", LetterCase::Exact, "bb"},
      {"left to right", "aaa", "aa", "b", LetterCase::Exact, "ba"},
      {"replacement holds old", "ab", "a", "aa", LetterCase::Exact, "aab"},
      {"removal", "a-b-c", "-", "", LetterCase::Exact, "abc"},
      {"empty old", "abc", "", "x", LetterCase::Exact, "abc"},
      {"case ignored", "aXbx", "x", "_", LetterCase::IgnoreAscii, "a_b_"},
      {"case counts", "aXbx", "x", "_", LetterCase::Exact, "aXb_"},
      {"not inside a character", kTrailA + "A", "A", "!", LetterCase::Exact, kTrailA + "!"},
      {"a four-byte character is one unit", kFourByte + "x", "\x81\x30x", "!", LetterCase::Exact,
       kFourByte + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaceText(c.text, c.old, c.replacement, c.letterCase), c.expected);
  }
}

TEST(TextCommands, IntegerToText) {
  EXPECT_EQ(integerToText(0), "0");
  EXPECT_EQ(integerToText(1024), "1024");
  EXPECT_EQ(integerToText(-7), "-7");
  // The smallest value has no positive counterpart in 32 bits, so negating it before writing the
  // digits would overflow.
  EXPECT_EQ(integerToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

TEST(TextCommands, TextToInteger) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // Blanks are skipped before the sign only, so "- 5" has no digits after its sign and gives 0.
  // The twenty-digit rows exceed 64 bits too, so clamping has to happen while the digits are read,
  // not after a wider sum.
  const Case cases[] = {
      {"", 0},
      {"12", 12},
      {"3a", 3},
      {" 7", 7},
      {"\t\n 8", 8},
      {"-2", -2},
      {"+5", 5},
      {"- 5", 0},
      {"abc", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
      {kHistory + "1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textToInteger(c.text), c.value);
  }
}

TEST(TextCommands, QuotientAndRemainderTruncateTowardZero) {
  struct Case {
    double x;
    double d;
    double quotient;
    double remainder;
  };
  // For 7 and -2 the quotient -3.5 truncates to -3, and 7 - (-2 * -3) leaves 1, so the remainder
  // takes the sign of x. The 3e9 row lies beyond the 32-bit range: 2929687 * 1024 is 2999999488,
  // which leaves 512.
  const Case cases[] = {
      {0, 1024, 0, 0},    {1, 1024, 0, 1},      {1023, 1024, 0, 1023},     {1024, 1024, 1, 0},
      {1025, 1024, 1, 1}, {1536, 1024, 1, 512}, {-1, 1024, 0, -1},         {-1025, 1024, -1, -1},
      {7, -2, -3, 1},     {5.5, 2, 2, 1.5},     {3e9, 1024, 2929687, 512}, {5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " / " + std::to_string(c.d));
    // Exact comparison works because the expected values are exactly representable as doubles; a
    // negative zero, as from -1 / 1024, compares equal to 0.
    EXPECT_EQ(integerQuotient(c.x, c.d), c.quotient);
    EXPECT_EQ(integerRemainder(c.x, c.d), c.remainder);
  }
}

TEST(TextCommands, Magnitude) {
  EXPECT_EQ(magnitude(0.0), 0.0);
  // A tiny value must come back unchanged, not rounded to zero.
  EXPECT_EQ(magnitude(1e-8), 1e-8);
  EXPECT_EQ(magnitude(-3.5), 3.5);
}

}  // namespace
}  // namespace qm::kernel
