/*
 * Checks which spellings isKernelName accepts and rejects.
 */
#include "launcher/module_name.h"

#include <gtest/gtest.h>

namespace qm::payload {
namespace {

TEST(ModuleName, KernelNamesIgnoreAsciiCaseOnly) {
  EXPECT_TRUE(isKernelName("krnln.fnr"));
  EXPECT_TRUE(isKernelName("krnln.fne"));
  EXPECT_TRUE(isKernelName("KRNLN.FNE"));
  EXPECT_TRUE(isKernelName("KrnLn.Fnr"));
  EXPECT_FALSE(isKernelName("krnln.fn"));
  // The trailing space makes the sizes differ, 10 against 9, so no characters are compared.
  EXPECT_FALSE(isKernelName("krnln.fnr "));
  EXPECT_FALSE(isKernelName("krnln.dll"));
  EXPECT_FALSE(isKernelName("xkrnln.fnr"));
}

}  // namespace
}  // namespace qm::payload
