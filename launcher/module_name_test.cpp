#include "launcher/module_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::payload {
namespace {

TEST(ModuleName, PlainFileNames) {
  const struct {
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

TEST(ModuleName, KernelNamesIgnoreAsciiCaseOnly) {
  EXPECT_TRUE(isKernelName("krnln.fnr"));
  EXPECT_TRUE(isKernelName("krnln.fne"));
  EXPECT_TRUE(isKernelName("KRNLN.FNE"));
  EXPECT_TRUE(isKernelName("KrnLn.Fnr"));
  EXPECT_FALSE(isKernelName("krnln.fn"));
  EXPECT_FALSE(isKernelName("krnln.fnr "));
  EXPECT_FALSE(isKernelName("krnln.dll"));
  EXPECT_FALSE(isKernelName("xkrnln.fnr"));
}

}  // namespace
}  // namespace qm::payload
