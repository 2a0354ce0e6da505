/*
 * Checks the keep rules on small made-up file lists, without touching the disk. The table turns
 * ages in days into modification times around a fixed run start and compares only the deleted
 * flags; a second test checks reasons, groups and version texts, and a third the duration parser.
 */
#include "tools/cli/keep_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::cli {
namespace {

constexpr int64_t kStart = 1'000'000'000;
constexpr int64_t kDay = 24 * 60 * 60;

struct File {
  const char* name;
  int64_t ageDays;  // before the run's start; negative: after it
};

struct Case {
  const char* title;
  std::vector<File> files;
  KeepRules rules;
  std::vector<bool> deleted;
};

TEST(KeepRulesTest, Table) {
  // Ages fall as versions rise, so the keep count and the age limit both spare the higher versions
  // first.
  const std::vector<File> four = {
      {"a.~(1).dat", 40}, {"a.~(2).dat", 30}, {"a.~(3).dat", 20}, {"a.~(4).dat", 10}};
  // In "either rule keeps", version 1 has three newer versions and is 40 days old, beyond both
  // limits, so it alone goes. In the last case "10" is below both 2024 versions and is deleted
  // under keep 2, while 2024-1-9 has just one above it and stays.
  const Case cases[] = {
      {"keep 1 is the window's rule", four, {1, {}}, {true, true, true, false}},
      {"keep 2", four, {2, {}}, {true, true, false, false}},
      {"keep 4 keeps all four", four, {4, {}}, {false, false, false, false}},
      {"keep within 25 days", four, {1, 25 * kDay}, {true, true, false, false}},
      {"either rule keeps", four, {3, 35 * kDay}, {true, false, false, false}},
      {"exactly at the limit is within", four, {1, 30 * kDay}, {true, false, false, false}},
      {"a time in the future is recent",
       {{"a.~(1).dat", -5}, {"a.~(2).dat", 0}},
       {1, 1 * kDay},
       {false, false}},
      {"ties are kept",
       {{"a.~(1).dat", 9}, {"a.~(01).dat", 9}, {"a.~(1.1).dat", 9}},
       {1, {}},
       {false, false, false}},
      {"a name without a version is kept",
       {{"a.dat", 99}, {"a.~x.dat", 99}, {"a~(1).dat", 99}, {"~(1).dat", 99}, {"b~(2).dat", 99}},
       {1, {}},
       {false, false, false, false, false}},
      {"groups by the name outside the version text",
       {{"a.~(1).dat", 9}, {"b.~(1).dat", 9}, {"a.~(2).txt", 9}, {"b.~(5).dat", 9}},
       {1, {}},
       {false, true, false, false}},
      {"version runs compare by value",
       {{"r.~(2024-1-9).x", 9}, {"r.~(2024-01-10).x", 9}, {"r.~(10).x", 9}},
       {2, {}},
       {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<SourceFile> files;
    // A negative age gives a time after the run's start.
    for (const File& file : c.files)
      files.push_back({"/w/History/", file.name, kStart - file.ageDays * kDay});
    const std::vector<Decision> decisions = decideFiles(files, c.rules, kStart);
    // Must be an ASSERT: the loop below indexes `deleted` by the size of `decisions`.
    ASSERT_EQ(decisions.size(), c.deleted.size());
    for (std::size_t i = 0; i < decisions.size(); ++i) {
      EXPECT_EQ(decisions[i].deleted, c.deleted[i]) << c.files[i].name;
    }
  }
}

TEST(KeepRulesTest, ReasonsAndGroups) {
  // With keep 3 and one day, version 1 has three newer versions and is nine days old, so it is
  // Older; version 2 has only two newer and stays by count. The same name under sub/ forms a group
  // of its own, with index 4.
  const std::vector<SourceFile> files = {{"/w/History/", "a.~(1).dat", kStart - 9 * kDay},
                                         {"/w/History/", "a.~(2).dat", kStart - 9 * kDay},
                                         {"/w/History/", "a.~(3).dat", kStart},
                                         {"/w/History/", "a.~(4).dat", kStart},
                                         {"/w/History/sub/", "a.~(1).dat", kStart},
                                         {"/w/History/", "plain.dat", kStart}};
  const std::vector<Decision> decisions = decideFiles(files, {3, kDay}, kStart);
  const Reason reasons[] = {Reason::Older,  Reason::KeepCount, Reason::KeepCount,
                            Reason::Newest, Reason::Newest,    Reason::NoVersion};
  const std::size_t groups[] = {0, 0, 0, 0, 4, 5};
  const char* versions[] = {"1", "2", "3", "4", "1", ""};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(decisions[i].reason, reasons[i]);
    EXPECT_EQ(decisions[i].group, groups[i]);
    EXPECT_EQ(decisions[i].versionText, versions[i]);
  }
  // Nine days lie within ten, so the file that was Older above is now kept by its age.
  EXPECT_EQ(decideFiles(files, {1, 10 * kDay}, kStart)[0].reason, Reason::Recent);
}

TEST(KeepRulesTest, Durations) {
  EXPECT_EQ(parseDuration("90m"), 90 * 60);
  EXPECT_EQ(parseDuration("12h"), 12 * 3600);
  EXPECT_EQ(parseDuration("30d"), 30 * kDay);
  EXPECT_EQ(parseDuration("8w"), 8 * 7 * kDay);
  // The last number fits an int64_t by itself but overflows once multiplied by the 604800 seconds
  // of a week.
  for (const char* wrong :
       {"", "d", "0d", "-1d", "+1d", "1", "1s", "1.5d", " 1d", "1dd", "99999999999999999w"}) {
    EXPECT_EQ(parseDuration(wrong), std::nullopt) << wrong;
  }
}

}  // namespace
}  // namespace qm::cli
