/*
 * Checks the hand-over between runs: who is granted a start, which drop waits, and what state the
 * end of a run leaves. Each test drives its own RunState on one thread, so locking under
 * contention is not exercised.
 */
#include "app/worker/run_state.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

TEST(RunStateTest, DropWhenIdleStartsAndRunEndsIdle) {
  RunState state;
  EXPECT_FALSE(state.active());
  EXPECT_TRUE(state.requestScan("/a/History"));
  EXPECT_TRUE(state.active());
  EXPECT_EQ(state.finishScan(), std::nullopt);
  EXPECT_FALSE(state.active());
}

TEST(RunStateTest, DropsDuringAScanWaitAndOnlyTheLatestRuns) {
  RunState state;
  ASSERT_TRUE(state.requestScan("/a/History"));
  EXPECT_FALSE(state.requestScan("/b/History"));
  EXPECT_FALSE(state.requestScan("/c/History"));
  // The waiting slot holds one path, so the third drop has overwritten "/b/History".
  EXPECT_EQ(state.finishScan(), "/c/History");
  EXPECT_TRUE(state.active()) << "the waiting drop runs on as the active scan";
  EXPECT_EQ(state.finishScan(), std::nullopt);
  EXPECT_FALSE(state.active());
}

TEST(RunStateTest, ADropWithoutATextWaitsLikeAnyOther) {
  RunState state;
  ASSERT_TRUE(state.requestScan("/a/History"));
  EXPECT_FALSE(state.requestScan(std::nullopt));
  const auto next = state.finishScan();
  ASSERT_TRUE(next.has_value());
  // The outer optional is set because a drop waited; the inner one is empty because it had no
  // path.
  EXPECT_EQ(*next, std::nullopt) << "the waiting drop runs, and has no path";
}

TEST(RunStateTest, NoDeletionWhileAScanRunsAndNoScanWhileDeleting) {
  RunState state;
  ASSERT_TRUE(state.requestScan("/a/History"));
  EXPECT_FALSE(state.beginDeletion());
  EXPECT_EQ(state.finishScan(), std::nullopt);

  ASSERT_TRUE(state.beginDeletion());
  EXPECT_FALSE(state.requestScan("/b/History"));
  EXPECT_FALSE(state.beginDeletion());
  // Ending a deletion leaves the phase at Scanning, so the caller starts this path directly;
  // another requestScan would return false and queue it again.
  EXPECT_EQ(state.finishDeletion(), "/b/History");
  EXPECT_TRUE(state.active()) << "the caller starts the waiting scan";
}

TEST(RunStateTest, AScanThatCannotStartLeavesTheStateIdle) {
  RunState state;
  ASSERT_TRUE(state.requestScan("/a/History"));
  state.abandonScan();
  EXPECT_FALSE(state.active());
  EXPECT_TRUE(state.beginDeletion());
}

}  // namespace
}  // namespace qm::app
