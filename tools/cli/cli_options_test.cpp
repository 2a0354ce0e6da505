#include "tools/cli/cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::cli {
namespace {

struct Case {
  std::vector<std::string_view> args;
  bool valid;
  DeleteStep deleteStep;
  bool paths;
  std::string_view path;
};

TEST(CliOptionsTest, Table) {
  const Case cases[] = {
      {{"/w/History"}, true, DeleteStep::None, false, "/w/History"},
      {{"--delete", "/w/History"}, true, DeleteStep::Confirm, false, "/w/History"},
      {{"--delete-cancel", "/w/History"}, true, DeleteStep::Cancel, false, "/w/History"},
      {{"--paths", "--delete", "/w/History"}, true, DeleteStep::Confirm, true, "/w/History"},
      {{"/w/History", "--paths"}, true, DeleteStep::None, true, "/w/History"},
      {{"--", "--delete"}, true, DeleteStep::None, false, "--delete"},
      {{}, false, {}, false, {}},
      {{"--paths"}, false, {}, false, {}},
      {{"--delete", "--delete-cancel", "/w/History"}, false, {}, false, {}},
      {{"--delete", "--delete", "/w/History"}, false, {}, false, {}},
      {{"--verbose", "/w/History"}, false, {}, false, {}},
      {{"/a/History", "/b/History"}, false, {}, false, {}},
      {{""}, false, {}, false, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const auto options = parseCliOptions(c.args);
    ASSERT_EQ(options.has_value(), c.valid);
    if (!options) continue;
    EXPECT_EQ(options->deleteStep, c.deleteStep);
    EXPECT_EQ(options->paths, c.paths);
    EXPECT_EQ(options->path, c.path);
  }
}

}  // namespace
}  // namespace qm::cli
