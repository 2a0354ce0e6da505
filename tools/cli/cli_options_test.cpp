/*
 * Checks parseCliOptions against a table of command lines, with no kernel or child process
 * involved. Each row gives the arguments, whether they parse, and the options expected when they
 * do; one loop runs the rows and traces the arguments of the row at hand.
 */
#include "tools/cli/cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::cli {
namespace {

// The fields after valid are compared only in valid rows, so their values in refused rows do not
// matter. The views point at string literals, which outlive the table.
struct Case {
  std::vector<std::string_view> args;
  bool valid;
  Action action;
  DeleteStep deleteStep;
  bool paths;
  std::string_view path;
};

TEST(CliOptionsTest, Table) {
  const Case cases[] = {
      {{"/w/History"}, true, Action::Run, DeleteStep::None, false, "/w/History"},
      {{"--delete", "/w/History"}, true, Action::Run, DeleteStep::Confirm, false, "/w/History"},
      {{"--delete-cancel", "/w/History"}, true, Action::Run, DeleteStep::Cancel, false, "/w/History"},
      {{"--paths", "--delete", "/w/History"}, true, Action::Run, DeleteStep::Confirm, true, "/w/History"},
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
    SCOPED_TRACE(shown);
    const auto options = parseCliOptions(c.args);
    // ASSERT ends the test at the first wrong verdict, and the rows after it do not run.
    ASSERT_EQ(options.has_value(), c.valid);
    // A row refused as expected has no options to read.
    if (!options) continue;
    EXPECT_EQ(options->action, c.action);
    EXPECT_EQ(options->deleteStep, c.deleteStep);
    EXPECT_EQ(options->paths, c.paths);
    EXPECT_EQ(options->path, c.path);
  }
}

}  // namespace
}  // namespace qm::cli
