/*
 * Runs tables of names through the two rule checks, each on its own, and then tests the combined
 * rule, whose answer depends on the system. A failing case prints its name and the loop goes on to
 * the next.
 */
#include "platform/plain_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::platform {
namespace {

TEST(PlainFileName, AcceptsOneNameAndNothingThatLeavesTheFolder) {
  const struct {
    // A std::string rather than a C string, so that the last case keeps its NUL: three letters,
    // the NUL and six more make the ten bytes given.
    std::string name;
    bool plain;
  } cases[] = {
      {"krnln.fnr", true},
      {"EThread.qml", true},
      {".hidden", true},
      {"...", true},
      {"\xB2\xE2\xCA\xD4.qml", true},  // bytes of the ANSI code page are fine
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"../krnln.fnr", false},
      {"sub/krnln.fnr", false},
      {"/etc/passwd", false},
      {"..\\krnln.fnr", false},
      {"line\nbreak", false},
      {"tab\there", false},
      {"del\x7F", false},
      {std::string("nul\0inside", 10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasPlainFileNameForm(c.name), c.plain) << c.name;
}

// Only the added rules count here: "..." has the plain form above but fails for its last dot. "PRN
// " already fails for its trailing space, while "prn .txt" reaches the device check with a space
// to strip.
TEST(PlainFileName, KeepsWhatWindowsAddsToTheRules) {
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {"krnln.fnr", true},    {"\xB2\xE2\xCA\xD4.qml", true},
      {"console.qml", true},  // a device name only as the whole stem
      {"COM0", true},         {"COM10", true},
      {".hidden", true},      {"krnln.fnr:stream", false},
      {"C:krnln.fnr", false}, {"a<b", false},
      {"a>b", false},         {"a\"b", false},
      {"a|b", false},         {"a?b", false},
      {"a*b", false},         {"krnln.fnr.", false},  // Windows drops the dot: another file's name
      {"krnln.fnr ", false},  {"...", false},
      {"CON", false},         {"con", false},
      {"Nul.qml", false},     {"aux.tar.gz", false},
      {"PRN ", false},        {"prn .txt", false},
      {"COM1", false},        {"lpt9.dll", false},
  };
  for (const auto& c : cases) EXPECT_EQ(keepsWindowsFileNameRules(c.name), c.kept) << c.name;
}

TEST(PlainFileName, ThisSystemsRuleAddsWindowsRulesOnlyOnWindows) {
  EXPECT_TRUE(isPlainFileName("krnln.fnr"));
  EXPECT_FALSE(isPlainFileName("../krnln.fnr"));
#ifdef _WIN32
  // Both names have the plain form, so only the Windows rules can refuse them.
  EXPECT_FALSE(isPlainFileName("NUL"));
  EXPECT_FALSE(isPlainFileName("krnln.fnr:stream"));
#else
  EXPECT_TRUE(isPlainFileName("NUL"));
  EXPECT_TRUE(isPlainFileName("krnln.fnr:stream"));
#endif
}

}  // namespace
}  // namespace qm::platform
