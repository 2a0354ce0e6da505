#include "platform/out_of_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <thread>

namespace qm::platform {
namespace {

[[noreturn]] void runOutOfMemory() { throw std::bad_alloc(); }
[[noreturn]] void failOtherwise() { throw std::runtime_error("not memory"); }

// Nothing above this frame catches: an exception thrown below it is uncaught.
void withoutHandler(void (*body)()) noexcept { body(); }

// The process ends the way a user sees it; each case runs in a child.
TEST(OutOfMemoryDeathTest, AnUncaughtBadAllocEndsWithTheMessageOnAnyThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        endUncaughtOutOfMemoryWithMessage("quillmark-test");
        withoutHandler(runOutOfMemory);
      },
      ::testing::ExitedWithCode(1), "^quillmark-test: Insufficient memory!\n$");
  EXPECT_EXIT(
      {
        endUncaughtOutOfMemoryWithMessage("quillmark-test");
        std::thread worker(runOutOfMemory);
        worker.join();
      },
      ::testing::ExitedWithCode(1), "^quillmark-test: Insufficient memory!\n$");
}

TEST(OutOfMemoryDeathTest, OtherUncaughtExceptionsStillAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        endUncaughtOutOfMemoryWithMessage("quillmark-test");
        withoutHandler(failOtherwise);
      },
      "not memory");
}

}  // namespace
}  // namespace qm::platform
