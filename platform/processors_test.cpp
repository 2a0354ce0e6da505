/*
 * Checks the count against its lower bound and the machine's size.
 */
#include "platform/processors.h"

#include <gtest/gtest.h>

#include <thread>

namespace qm::platform {
namespace {

TEST(Processors, CountsAtLeastOneAndNoMoreThanTheMachineHas) {
  const unsigned usable = usableProcessors();
  EXPECT_GE(usable, 1u);
  // The standard lets `hardware_concurrency` return 0 when the number is unknown.
  if (std::thread::hardware_concurrency() != 0) {
    EXPECT_LE(usable, std::thread::hardware_concurrency());
  }
}

}  // namespace
}  // namespace qm::platform
