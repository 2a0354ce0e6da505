// The thread library loaded as the kernel loads it, against a run of the
// kernel's core.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "kernel/core/support_loader.h"
#include "kernel/testing/support_folder.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

// Drives the thread library through the runtime's command dispatch and checks its start and close
// commands. The two flags form a handshake: a started routine spins until a test sets the first,
// then sets the second just before it returns. A test that starts threads must therefore release
// them before it waits for them.
std::atomic<bool> release{false};
std::atomic<bool> ran{false};
// Written by every started thread; a test may start several at once.
std::atomic<std::thread::id> ranOn;

void threadRoutine(uint32_t count, const qm_cell*) {
  EXPECT_EQ(count, 0u);
  ranOn = std::this_thread::get_id();
  while (!release) std::this_thread::yield();
  ran = true;
}

class EThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flags outlive each test, and a release left over from an earlier one would let the
    // routine finish early.
    release = false;
    ran = false;
    runtime = std::make_unique<Runtime>(testing::testProgram(code));
    auto modules = loadSupportLibraries(testing::binFolder(), runtime->program().libraries,
                                        Runtime::services());
    // A fatal failure here keeps the test body from running without its modules.
    ASSERT_TRUE(modules) << modules.error().message;
    runtime->setSupportModules(std::move(*modules));
  }
  uint64_t library(uint32_t offset, std::vector<qm_cell> cells) {
    return runtime->libraryCommand(testing::kThreadLibrary, offset,
                                   static_cast<uint32_t>(cells.size()), cells.data());
  }

  testing::TestCode code;
  std::unique_ptr<Runtime> runtime;
};

TEST_F(EThreadTest, StartRunsTheRoutineOnANewThreadAndStoresTheHandle) {
  // The cell carries this variable's address, not the function's, and the library passes that on
  // to the kernel unchanged.
  uintptr_t routineCell = reinterpret_cast<uintptr_t>(&threadRoutine);
  int32_t handle = 0;
  EXPECT_EQ(library(QM_ETHREAD_START, {addressCell(QM_TAG_SUBROUTINE, &routineCell),
                                       qm_cell{0, 0, 0}, addressCell(QM_TAG_INTEGER, &handle)}),
            1u);
  EXPECT_NE(handle, 0);
  // Closing the handle leaves the thread running.
  EXPECT_EQ(library(QM_ETHREAD_CLOSE_HANDLE, {integerCell(handle)}), 1u);
  // The first close erased the handle from the open set, so a second finds nothing and gives 0.
  EXPECT_EQ(library(QM_ETHREAD_CLOSE_HANDLE, {integerCell(handle)}), 0u);
  EXPECT_FALSE(ran);
  release = true;
  runtime->waitForThreads();
  EXPECT_TRUE(ran);
  EXPECT_NE(ranOn.load(), std::this_thread::get_id());
}

TEST_F(EThreadTest, EachStartGivesItsOwnHandle) {
  release = true;
  uintptr_t routineCell = reinterpret_cast<uintptr_t>(&threadRoutine);
  int32_t first = 0;
  int32_t second = 0;
  for (int32_t* handle : {&first, &second})
    library(QM_ETHREAD_START, {addressCell(QM_TAG_SUBROUTINE, &routineCell), qm_cell{0, 0, 0},
                               addressCell(QM_TAG_INTEGER, handle)});
  runtime->waitForThreads();
  // Handles come from an atomic counter, n and then n + 1; two failed starts would leave both at
  // 0.
  EXPECT_NE(first, second);
}

TEST_F(EThreadTest, AStartWithoutASubroutineStartsNothing) {
  int32_t handle = 0;
  EXPECT_EQ(library(QM_ETHREAD_START,
                    {integerCell(5), qm_cell{0, 0, 0}, addressCell(QM_TAG_INTEGER, &handle)}),
            0u);
  // The tag check returns before any handle is taken or stored.
  EXPECT_EQ(handle, 0);
}

}  // namespace
}  // namespace qm::kernel
