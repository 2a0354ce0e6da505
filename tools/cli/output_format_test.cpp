/*
 * Runs escapedLine and printsAsItIs over one table of texts and expected lines.
 */
#include "tools/cli/output_format.h"

#include <gtest/gtest.h>

namespace qm::cli {
namespace {

TEST(OutputFormatTest, EscapesWhatWouldBreakTheLine) {
  struct Case {
    std::string_view text;
    std::string_view line;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the length past the NUL; a plain literal would end at "nul".
  const Case cases[] = {
      {"plan.~(12).dat", "plan.~(12).dat"},
      {"文件总大小:4M", "文件总大小:4M"},
      {"a\nb", "a\\nb"},
      {"a\rb", "a\\rb"},
      {"a\tb", "a\\tb"},
      {"a\\nb", "a\\\\nb"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"nul\0here"sv, "nul\\x00here"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(escapedLine(c.text), c.line);
    // A text needs no escaping exactly when its line equals it.
    EXPECT_EQ(printsAsItIs(c.text), c.text == c.line);
  }
}

}  // namespace
}  // namespace qm::cli
