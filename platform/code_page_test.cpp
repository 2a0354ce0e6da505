/*
 * Checks the converters against byte strings written out by hand, so the expected values depend on
 * no other converter. Tables of cases drive the round-trip, mapping and refusal tests, the latter
 * two choosing the converter through a function pointer in the row. The remaining tests cover what
 * a single short call cannot show: long output, a call made after a failed one, and calls from
 * several threads at once.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm::platform {
namespace {

// Both texts are std::string rather than C strings so that a row can hold a NUL byte; the embedded
// NUL row passes its length, 3, explicitly.
struct RoundTrip {
  const char* name;
  std::string utf8;
  std::string gb18030;
};

// "历史" is two GBK characters; U+1F600 and U+0080 exist only in GB18030's
// four-byte forms.
const RoundTrip kRoundTrips[] = {
    {"empty", "", ""},
    {"ascii", "History", "History"},
    {"two-byte", "\xE5\x8E\x86\xE5\x8F\xB2", "\xC0\xFA\xCA\xB7"},
    {"four-byte emoji", "a\xF0\x9F\x98\x80", "a\x94\x39\xFC\x36"},
    {"four-byte BMP", "\xC2\x80", "\x81\x30\x81\x30"},
    {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
};

// Both directions start from the table and not from each other's output, so two errors that cancel
// out cannot pass. The ASSERT lines come before each dereference because a failed result holds no
// text.
TEST(CodePage, Gb18030RoundTripsEveryForm) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    auto toGb = utf8ToGb18030(c.utf8);
    ASSERT_TRUE(toGb.ok()) << toGb.error().message;
    EXPECT_EQ(*toGb, c.gb18030);
    auto back = gb18030ToUtf8(c.gb18030);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, c.utf8);
  }
}

// An `output` of nullopt means that the conversion must be refused, which differs from succeeding
// with an empty text.
struct Mapping {
  const char* name;
  Result<std::string> (*convert)(std::string_view);
  std::string input;
  std::optional<std::string> output;
};

// Where GBK and GB18030 part ways, and GB18030's characters beyond the BMP
// that have a two-byte cell besides their four-byte form.
const Mapping kMappings[] = {
    {"GBK 0x80 is the euro sign", gbkToUtf8, "\x80", "\xE2\x82\xAC"},
    {"GB18030 has no 0x80", gb18030ToUtf8, "\x80", std::nullopt},
    {"GB18030 euro cell", gb18030ToUtf8, "\xA2\xE3", "\xE2\x82\xAC"},
    {"GBK has no euro cell", gbkToUtf8, "\xA2\xE3", std::nullopt},
    {"euro written in GBK", utf8ToGbk, "\xE2\x82\xAC", "\x80"},
    {"euro written in GB18030", utf8ToGb18030, "\xE2\x82\xAC", "\xA2\xE3"},
    {"GB18030 vertical comma", gb18030ToUtf8, "\xA6\xD9", "\xEF\xB8\x90"},
    {"GBK has no vertical comma", gbkToUtf8, "\xA6\xD9", std::nullopt},
    {"vertical comma not in GBK", utf8ToGbk, "\xEF\xB8\x90", std::nullopt},
    {"GB18030 radical cell", gb18030ToUtf8, "\xFE\x50", "\xE2\xBA\x81"},
    {"GBK has no radical cell", gbkToUtf8, "\xFE\x50", std::nullopt},
    {"cell beyond the BMP", gb18030ToUtf8, "\xFE\x51", "\xF0\xA0\x82\x87"},
    {"its four-byte form", gb18030ToUtf8, "\x95\x32\x90\x31", "\xF0\xA0\x82\x87"},
    {"written in its cell", utf8ToGb18030, "\xF0\xA0\x82\x87", "\xFE\x51"},
    {"GBK has no cell beyond the BMP", gbkToUtf8, "\xFE\x51", std::nullopt},
};

TEST(CodePage, GbkAndGb18030DifferWhereGlibcSaysSo) {
  for (const auto& c : kMappings) {
    SCOPED_TRACE(c.name);
    auto result = c.convert(c.input);
    // Once this holds, `c.output` having a value also means the result has one, so both can be
    // dereferenced below.
    ASSERT_EQ(result.ok(), c.output.has_value());
    if (c.output) {
      EXPECT_EQ(*result, *c.output);
    }
  }
}

TEST(CodePage, LongTextGrowsTheBuffer) {
  std::string utf8;
  for (int i = 0; i < 5000; ++i) utf8 += "\xE5\x8E\x86";
  auto gb = utf8ToGb18030(utf8);
  ASSERT_TRUE(gb.ok());
  // 5000 characters of three bytes each, 15000 bytes in, become two bytes each in GB18030.
  EXPECT_EQ(gb->size(), 10000u);
  EXPECT_EQ(*gb18030ToUtf8(*gb), utf8);
}

struct Invalid {
  const char* name;
  Result<std::string> (*convert)(std::string_view);
  std::string input;
  const char* message;
};

// Rows fail for one of two reasons: the input is malformed in its own encoding, or the target
// lacks a well-formed character. C0 AF would decode to 0x2F, a slash, in more bytes than it needs,
// and ED A0 80 to the surrogate U+D800.
const Invalid kInvalid[] = {
    {"lone continuation", utf8ToGb18030, "ab\x80", "cannot convert the text from UTF-8 to GB18030"},
    {"overlong slash", utf8ToGb18030, "\xC0\xAF", "cannot convert the text from UTF-8 to GB18030"},
    {"surrogate", utf8ToGb18030, "\xED\xA0\x80", "cannot convert the text from UTF-8 to GB18030"},
    {"truncated UTF-8", utf8ToGb18030, "a\xE5\x8E",
     "cannot convert the text from UTF-8 to GB18030"},
    {"truncated lead", gb18030ToUtf8, "a\xC0", "cannot convert the text from GB18030 to UTF-8"},
    {"invalid byte", gb18030ToUtf8, "\xFF", "cannot convert the text from GB18030 to UTF-8"},
    {"emoji not in GBK", utf8ToGbk, "\xF0\x9F\x98\x80",
     "cannot convert the text from UTF-8 to GBK"},
    {"tag character not in GBK", utf8ToGbk, "a\xF3\xA0\x80\x81",
     "cannot convert the text from UTF-8 to GBK"},
    {"GB18030 four-byte form in GBK", gbkToUtf8, "\x94\x39\xFC\x36",
     "cannot convert the text from GBK to UTF-8"},
};

TEST(CodePage, InvalidInputIsAnErrorNeverAMangledText) {
  for (const auto& c : kInvalid) {
    SCOPED_TRACE(c.name);
    auto result = c.convert(c.input);
    ASSERT_FALSE(result.ok());
    // The message is compared whole, so rewording it in the converters, or swapping the encoding
    // names, fails here.
    EXPECT_EQ(result.error().message, c.message);
  }
}

// The first text ends in the lead byte C0 with no trail byte. If that byte were carried over, the
// second call would pair it with its own C0 and no longer yield the single expected character.
TEST(CodePage, ErrorLeavesNoStateBehind) {
  ASSERT_FALSE(gb18030ToUtf8("a\xC0").ok());
  EXPECT_EQ(*gb18030ToUtf8("\xC0\xFA"), "\xE5\x8E\x86");
}

TEST(CodePage, GbkImageTexts) {
  const std::string warning = "\xBE\xAF\xB8\xE6";  // 警告
  auto utf8 = gbkToUtf8(warning);
  ASSERT_TRUE(utf8.ok());
  EXPECT_EQ(*utf8, "\xE8\xAD\xA6\xE5\x91\x8A");
  EXPECT_EQ(*utf8ToGbk(*utf8), warning);
}

// Each test runs in a process of its own, so the threads here are also the
// first to use the tables built on first use.
TEST(CodePage, ThreadsConvertConcurrently) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element and the vector is never resized while they run, so no
  // lock is needed.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop goes on changing it; `failures` is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        // This text mixes a two-byte and a four-byte GB18030 form; the GBK one below pairs a
        // two-byte character with the one-byte euro sign.
        auto gb = utf8ToGb18030("\xE5\x8E\x86\xF0\x9F\x98\x80");
        if (!gb.ok() || *gb != "\xC0\xFA\x94\x39\xFC\x36") ++failures[t];
        auto gbk = utf8ToGbk("\xE8\xAD\xA6\xE2\x82\xAC");
        if (!gbk.ok() || *gbk != "\xBE\xAF\x80") ++failures[t];
      }
    });
  }
  // The counts are read only after every thread has been joined.
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace qm::platform
