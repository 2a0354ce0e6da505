/*
 * Feeds argument lists to parseCliOptions and compares the result with the expectations written in
 * the same table row. The first table covers the action, the deletion step, --paths and PATH; the
 * second covers the keep rules, --null, --json and --trash. A row that must be rejected ends once
 * the empty result is confirmed, as there are no fields to compare. The views in the rows point at
 * string literals, so they stay valid through both loops.
 */
#include "tools/cli/cli_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qm::cli {
namespace {

// In a row with valid false the fields after it are fillers that the loop does not reach.
struct Case {
  std::vector<std::string_view> args;
  bool valid;
  Action action;
  DeleteStep deleteStep;
  bool paths;
  std::string_view path;
};

TEST(CliOptionsTest, Table) {
  // After "--" an argument counts as PATH even when it looks like an option, so "--delete" and
  // "--help" come back as paths. An empty PATH, a second PATH and a repeated option are wrong
  // command lines.
  const Case cases[] = {
      {{"/w/History"}, true, Action::Run, DeleteStep::None, false, "/w/History"},
      {{"--delete", "/w/History"}, true, Action::Run, DeleteStep::Confirm, false, "/w/History"},
      {{"--delete-cancel", "/w/History"},
       true,
       Action::Run,
       DeleteStep::Cancel,
       false,
       "/w/History"},
      {{"--paths", "--delete", "/w/History"},
       true,
       Action::Run,
       DeleteStep::Confirm,
       true,
       "/w/History"},
      {{"/w/History", "--paths"}, true, Action::Run, DeleteStep::None, true, "/w/History"},
      {{"--", "--delete"}, true, Action::Run, DeleteStep::None, false, "--delete"},
      {{}, false, Action::Run, {}, false, {}},
      {{"--paths"}, false, Action::Run, {}, false, {}},
      {{"--delete", "--delete-cancel", "/w/History"}, false, Action::Run, {}, false, {}},
      {{"--delete", "--delete", "/w/History"}, false, Action::Run, {}, false, {}},
      {{"--verbose", "/w/History"}, false, Action::Run, {}, false, {}},
      {{"/a/History", "/b/History"}, false, Action::Run, {}, false, {}},
      {{""}, false, Action::Run, {}, false, {}},
      {{"--help"}, true, Action::Help, DeleteStep::None, false, ""},
      {{"--version"}, true, Action::Version, DeleteStep::None, false, ""},
      {{"--help", "/w/History"}, false, {}, {}, false, {}},
      {{"--", "--help"}, true, Action::Run, DeleteStep::None, false, "--help"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view arg : c.args) shown += std::string(arg) + " ";
    // Names the failing row by its arguments, since the assertions below are shared by the whole
    // table.
    SCOPED_TRACE(shown);
    const auto options = parseCliOptions(c.args);
    // A mismatch here ends the test, so the rows after it do not run.
    ASSERT_EQ(options.has_value(), c.valid);
    if (!options) continue;
    EXPECT_EQ(options->action, c.action);
    EXPECT_EQ(options->deleteStep, c.deleteStep);
    EXPECT_EQ(options->paths, c.paths);
    EXPECT_EQ(options->path, c.path);
  }
}

TEST(CliOptionsTest, KeepRulesAndNull) {
  struct KeepCase {
    std::vector<std::string_view> args;
    bool valid;
    std::optional<KeepRules> rules;
    bool null;
  };
  // --keep-within alone implies keep 1: "12h" gives {1, 43200}. With "--keep 2", "2w" gives {2,
  // 1209600}. In "--keep /w/History" the path is consumed as the number and fails, "30" lacks its
  // unit, and --trash needs --delete.
  const KeepCase cases[] = {
      {{"/w/History"}, true, std::nullopt, false},
      {{"--keep", "3", "/w/History"}, true, KeepRules{3, {}}, false},
      {{"--keep-within", "12h", "/w/History"}, true, KeepRules{1, 12 * 3600}, false},
      {{"--keep-within", "2w", "--keep", "2", "--null", "/w/History"},
       true,
       KeepRules{2, 14 * 86400},
       true},
      {{"--null", "/w/History"}, true, std::nullopt, true},
      {{"--keep", "1", "--json", "/w/History"}, true, KeepRules{1, {}}, false},
      {{"--keep", "0", "/w/History"}, false, {}, false},
      {{"--keep", "-1", "/w/History"}, false, {}, false},
      {{"--keep", "2x", "/w/History"}, false, {}, false},
      {{"--keep", "/w/History"}, false, {}, false},
      {{"/w/History", "--keep"}, false, {}, false},
      {{"--keep", "2", "--keep", "3", "/w/History"}, false, {}, false},
      {{"--keep-within", "1d", "--keep-within", "2d", "/w/History"}, false, {}, false},
      {{"--keep-within", "30", "/w/History"}, false, {}, false},
      {{"--null", "--paths", "/w/History"}, false, {}, false},
      {{"--null", "--null", "/w/History"}, false, {}, false},
      {{"--json", "--null", "/w/History"}, false, {}, false},
      {{"--json", "--paths", "/w/History"}, false, {}, false},
      {{"--json", "--json", "/w/History"}, false, {}, false},
      {{"--trash", "/w/History"}, false, {}, false},
      {{"--trash", "--trash", "--delete", "/w/History"}, false, {}, false},
      {{"--trash", "--delete", "/w/History"}, true, std::nullopt, false},
  };
  for (const KeepCase& c : cases) {
    std::string shown;
    for (std::string_view arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const auto options = parseCliOptions(c.args);
    ASSERT_EQ(options.has_value(), c.valid);
    if (!options) continue;
    EXPECT_EQ(options->path, "/w/History");
    EXPECT_EQ(options->null, c.null);
    // The rows have no field for --json; the expected value is read from the arguments themselves.
    EXPECT_EQ(options->json, std::find(c.args.begin(), c.args.end(), "--json") != c.args.end());
    // Both must agree on being present before either is dereferenced below.
    ASSERT_EQ(options->keepRules.has_value(), c.rules.has_value());
    if (!c.rules) continue;
    EXPECT_EQ(options->keepRules->keep, c.rules->keep);
    EXPECT_EQ(options->keepRules->keepWithinSeconds, c.rules->keepWithinSeconds);
  }
}

}  // namespace
}  // namespace qm::cli
