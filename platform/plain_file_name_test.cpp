/*
 * Runs isPlainFileName over a table of names with the expected answers, including both sides of
 * the length limit, 255 and 256 bytes.
 */
#include "platform/plain_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(PlainFileName, AcceptsOneNameAndNothingThatLeavesTheFolder) {
  const struct {
    // A std::string, since one case holds a NUL in the middle: its 10 bytes are 3 before the NUL,
    // the NUL and 6 after.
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
  for (const auto& c : cases) EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace qm
