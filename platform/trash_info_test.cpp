/*
 * Compares the record's text with fixed strings: paths from a table, dates under time zones the
 * test sets itself. The zone belongs to the whole process, so the fixture saves TZ before the test
 * and restores it after.
 */
#include "platform/trash_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace qm::platform {
namespace {

TEST(TrashInfo, PathsAreStoredAsURIPathsByteForByte) {
  const struct {
    const char* path;
    const char* stored;
  } cases[] = {
      {"/home/ann/History/plan.~(3).dat", "/home/ann/History/plan.~(3).dat"},
      {"with spaces/a b.txt", "with%20spaces/a%20b.txt"},
      {"100% sure%20", "100%25%20sure%2520"},
      {"a+b=c&d;e#f?g", "a%2Bb%3Dc%26d%3Be%23f%3Fg"},
      {"line\nbreak\ttab\\", "line%0Abreak%09tab%5C"},
      {"版本.dat", "%E7%89%88%E6%9C%AC.dat"},
      {"\xff\xfe\x80.bin", "%FF%FE%80.bin"},
      {"-_.!~*'()", "-_.!~*'()"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEncodedPath(c.path), c.stored) << c.path;
}

// The date is the local time of the move, in the form the record keeps.
class TrashInfoDate : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied, because a later setenv may overwrite the text getenv points to.
    if (const char* zone = std::getenv("TZ")) savedZone = zone;
  }
  void TearDown() override {
    if (savedZone) {
      setenv("TZ", savedZone->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    // localtime_r need not look at TZ again by itself, so tzset has to follow the change.
    tzset();
  }

  std::optional<std::string> savedZone;
};

TEST_F(TrashInfoDate, IsTheLocalTimeOfTheMove) {
  const std::time_t when = 1798362000;  // 2026-12-27 09:00:00 UTC
  useZone("UTC0");
  EXPECT_EQ(deletionDateText(when), "2026-12-27T09:00:00");
  // POSIX counts the offset westwards, so "CST-8" is eight hours ahead of UTC: 09:00 becomes
  // 17:00.
  useZone("CST-8");
  EXPECT_EQ(deletionDateText(when), "2026-12-27T17:00:00");
  EXPECT_EQ(trashInfoText("/h/a b", when),
            "[Trash Info]\nPath=/h/a%20b\nDeletionDate=2026-12-27T17:00:00\n");
}

}  // namespace
}  // namespace qm::platform
