/*
 * Builds a report with one name that is not UTF-8 and one that is, then parses the JSON back to
 * check the replaced text and its hexadecimal twin.
 */
#include "tools/cli/json_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runtime/runtime_abi.h"

namespace qm::cli {
namespace {

TEST(JsonReportTest, TextsThatAreNotUtf8AreReplacedAndGivenInHex) {
  Report report;
  report.folder = "/w/History";
  // The byte 0xff is in the name and so in the path, but not in the folder, which therefore gets
  // no "_hex" field.
  report.files.push_back({{"/w/History/", "a\xff.~(1).dat", 7}, {true, Reason::Older, "1", 0}, 3});
  report.files.push_back({{"/w/History/", "é.dat", 7}, {}, std::nullopt});
  report.deletion = std::vector<DeletionOutcome>{
      {"/w/History/a\xff.~(1).dat", QM_DELETE_FAILED, "Permission denied"}};
  const auto document = nlohmann::json::parse(jsonReport(report));
  const auto& file = document["files"][0];
  EXPECT_EQ(file["name"], "a\xef\xbf\xbd.~(1).dat");
  EXPECT_EQ(file["name_hex"], "61ff2e7e2831292e646174");
  EXPECT_EQ(file["path_hex"], "2f772f486973746f72792f61ff2e7e2831292e646174");
  EXPECT_FALSE(file.contains("folder_hex"));
  EXPECT_EQ(file["action"], "delete");
  EXPECT_EQ(document["files"][1]["name"], "é.dat");
  EXPECT_FALSE(document["files"][1].contains("name_hex"));
  EXPECT_TRUE(document["files"][1]["size"].is_null());
  // The second file has no size and adds 0, so the total is 3 + 0.
  EXPECT_EQ(document["totals"]["source_bytes"], 3);
  EXPECT_EQ(document["deletion"][0]["outcome"], "failed");
  EXPECT_EQ(document["deletion"][0]["cause"], "Permission denied");
}

}  // namespace
}  // namespace qm::cli
