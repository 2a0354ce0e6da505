/*
 * Checks how many bytes characterLength gives to one character of a GB18030 text, with a table of
 * byte strings that covers each length and the cuts at the end of a text.
 */
#include "base/gb18030.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qm::gb18030 {
namespace {

TEST(Gb18030, CharacterLengthFollowsTheLeadAndTheByteAfterIt) {
  struct Case {
    const char* what;
    std::string_view text;
    std::size_t at;
    std::size_t length;
  };
  // The four-byte case cut short gives 3, the bytes left.
  const Case cases[] = {
      {"ASCII", "ab", 0, 1},
      {"two bytes", "\xC4\xE3", 0, 2},
      {"a trail that is an ASCII letter", "\x81\x41z", 0, 2},
      {"four bytes", "\x81\x30\x81\x30", 0, 4},
      {"0x80 stands alone", "\x80\x41", 0, 1},
      {"0xFF stands alone", "\xFF\x41", 0, 1},
      {"a lead at the end", "a\x81", 1, 1},
      {"four bytes cut short", "\x81\x30\x81", 0, 3},
      {"at an offset", "a\xC4\xE3", 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(characterLength(c.text, c.at), c.length) << c.what;
  }
}

}  // namespace
}  // namespace qm::gb18030
