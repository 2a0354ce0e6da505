/*
 * Runs a table of pattern and name pairs through WildcardPattern and compares each answer with the
 * expected one.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

struct Case {
  const char* pattern;
  const char* name;
  bool matches;
};

// The names in hex escapes hold three-byte UTF-8 characters, so "?" has to take three bytes at
// once. The row of many stars ending in 'b' would be very slow if a failure went back to more than
// the last star.
const Case kCases[] = {
    {"*.*", "plan.~(1).dat", true},
    {"*.*", "README", true},
    {"*.*", ".cache", true},
    {"*.*", ".", true},
    {"*.*", "..", true},
    {"*.*", "\xE5\x8E\x86\xE5\x8F\xB2", true},
    {"*", "anything.at.all", true},
    {"*.dat", "plan.dat", true},
    {"*.dat", "plan.dat.bak", false},
    {"*.dat", "plan", false},
    {"*.DAT", "plan.dat", true},
    {"plan.*", "plan", true},
    {"plan.*", "plan.x", true},
    {"plan.*", "planet", false},
    {"?", "a", true},
    {"?", "\xE5\x8E\x86", true},
    {"?", "ab", false},
    {"?", "", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXbYY", false},
    {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"", "a", false},
    {"", "", true},
};

TEST(Wildcard, ClassicRules) {
  for (const auto& c : kCases) {
    // Names the failing row, since the expectation itself prints only the two logical values.
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(WildcardPattern(c.pattern).matches(c.name), c.matches);
  }
}

}  // namespace
}  // namespace qm::platform
