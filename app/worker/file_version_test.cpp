/*
 * Exercises how version texts are read into digit runs, how two versions compare, and which files
 * of a group are kept. Tables of texts go through parseFileVersion, and the results feed
 * isLowerVersion or keptFilesOfGroup. Some groups have at most one run per version and others
 * more, so both branches of GroupVersions::decide run.
 */
#include "app/worker/file_version.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

// A text without a digit is recorded as a failure but does not end the test, so an empty version
// is returned instead of reading an optional without a value.
FileVersion versionOf(std::string_view text) {
  auto version = parseFileVersion(text);
  EXPECT_TRUE(version.has_value()) << text;
  return version.value_or(FileVersion{});
}

TEST(FileVersionTest, VersionTextsCompareByTheirDigitRuns) {
  enum Order { Lower, Higher, Neither };
  struct Case {
    const char* a;
    const char* b;
    Order order;  // of a against b
  };
  // The long numbers step past the signed 32-bit and unsigned 64-bit limits, where runs converted
  // to such integers would overflow. In v2.10 against v2.9 the second runs decide: 10 has more
  // digits than 9.
  const Case cases[] = {
      {"3", "12", Lower},
      {"12", "9", Higher},
      {"7", "7", Neither},
      {"1", "01", Neither},
      {"0009", "10", Lower},
      {"2147483647", "2147483648", Lower},
      {"18446744073709551615", "18446744073709551616", Lower},
      {"99999999999999999999999", "100000000000000000000000", Lower},
      {"2024-01-05", "2024-03-01", Lower},
      {"2024-12-24", "2024-03-01", Higher},
      {"2024-1-5", "2024-01-05", Neither},
      {"v2.10", "v2.9", Higher},
      {"2", "2.1", Neither},
      {"-2", "1", Lower},
      {"-2", "0", Lower},
      {"-3", "-2", Lower},
      {"+3", "2", Higher},
      {" 5", "4", Higher},
      {"3a", "3b", Neither},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    const FileVersion a = versionOf(c.a);
    const FileVersion b = versionOf(c.b);
    // Both directions are checked, since false one way alone cannot tell Higher from Neither.
    EXPECT_EQ(isLowerVersion(a, b), c.order == Lower);
    EXPECT_EQ(isLowerVersion(b, a), c.order == Higher);
  }
}

TEST(FileVersionTest, OnlyDigitCharactersCount) {
  EXPECT_FALSE(parseFileVersion(""));
  EXPECT_FALSE(parseFileVersion("abc"));
  EXPECT_FALSE(parseFileVersion("-"));
  // A four-byte GB18030 character holds digit bytes that are no digits.
  EXPECT_FALSE(parseFileVersion("\x81\x30\x81\x30"));
  // The literal is split because a hex escape takes in every hex digit that follows, so the 7
  // would become part of it.
  EXPECT_EQ(versionOf("\x81\x39\xEE\x39"
                      "7")
                .runs,
            (std::vector<std::string>{"7"}));
  // A two-byte character's second byte may be any byte from 0x40 on.
  EXPECT_EQ(versionOf("\xB0\xA1"
                      "5")
                .runs,
            (std::vector<std::string>{"5"}));
  // A character cut short by the end of the text ends there.
  EXPECT_FALSE(parseFileVersion("\x81"));
  // The run 000 is stripped to an empty string yet stays in the list, and the minus counts
  // although x stands before it.
  const FileVersion zeros = versionOf("x-007.000");
  EXPECT_TRUE(zeros.negative);
  EXPECT_EQ(zeros.runs, (std::vector<std::string>{"7", ""}));
  EXPECT_EQ(zeros.text, "x-007.000");
  // The classification's test for a version reads no version.
  for (std::string_view text : {"", "abc", "-", "\x81\x30\x81\x30",
                                "\x81\x39\xEE\x39"
                                "7",
                                "\xB0\xA1"
                                "5",
                                "\x81", "x-007.000",
                                "\xB0"
                                "3"}) {
    EXPECT_EQ(namesAVersion(text), parseFileVersion(text).has_value()) << text;
  }
}

// The keep rule alone, over the versions of one group in source-list order
// ("" for a file without a version); the end-to-end cases are the worker's.
TEST(FileVersionTest, KeepsTheGreatestVersionsAndWhatIsNotLowerThanThem) {
  struct Case {
    const char* what;
    std::vector<const char*> versions;
    std::vector<bool> kept;
  };
  // For 2, 2.1 and 1.9, the first runs drop 1.9 from the path; 2 then ends on it and 2.1 goes on
  // to its own end, so both are kept. 1.9 is lower than 2 and is not.
  const Case cases[] = {
      {"one file", {"5"}, {true}},
      {"the newest of three", {"1", "12", "3"}, {false, true, false}},
      {"dates, run by run", {"2024-12-24", "2024-03-01"}, {true, false}},
      {"one version written two ways", {"01", "1", "0"}, {true, true, false}},
      {"a file without a version", {"", "2", "1"}, {true, true, false}},
      {"neither of two is higher", {"2", "2.1", "1.9"}, {true, true, false}},
      {"lower than the one kept", {"2.1", "3", "2"}, {false, true, false}},
      {"negative, below a kept one", {"-3", "4"}, {false, true}},
      {"none above 0", {"0", "-1"}, {true, true}},
      {"0 below a kept one", {"0", "2"}, {false, true}},
      {"minus 0 and one version written two ways", {"-0", "3", "03"}, {false, true, true}},
      {"runs, 0 and no version", {"", "0", "1.2", "1.10"}, {true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::optional<FileVersion>> versions;
    for (const char* text : c.versions) {
      // An empty text would fail in versionOf; without a version the file adds no runs to the
      // group and is kept.
      versions.push_back(*text == '\0' ? std::nullopt : std::optional(versionOf(text)));
    }
    EXPECT_EQ(keptFilesOfGroup(versions), c.kept);
  }
}

}  // namespace
}  // namespace qm::app
