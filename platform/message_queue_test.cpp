/*
 * Checks order of arrival, peeking with and without removal, filters, and delivery to another
 * thread. Tests that run on the same thread share its queue, so each one first drains what an
 * earlier test may have left. Messages are told apart by their number, which drain() collects in
 * the order taken.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::platform {
namespace {

MessageRecord message(std::uintptr_t number, std::uintptr_t window = 0) {
  return MessageRecord{window, number, 0, 0, 0, 0, 0};
}

// Takes messages until none passes the filter; those that do not pass stay queued.
std::vector<std::uintptr_t> drain(const MessageFilter& filter = {}) {
  std::vector<std::uintptr_t> numbers;
  while (auto taken = peekMessage(filter, true)) numbers.push_back(taken->message);
  return numbers;
}

TEST(MessageQueue, FirstPostedFirstTakenAndPeekWithoutRemovalKeeps) {
  drain();
  const ThreadQueueId self = currentThreadQueue();
  EXPECT_FALSE(peekMessage({}, true));
  MessageRecord full{7, 0x400, 11, 12, 13, 14, 15};
  ASSERT_TRUE(postThreadMessage(self, full));
  ASSERT_TRUE(postThreadMessage(self, message(0x401)));

  const auto peeked = peekMessage({}, false);
  ASSERT_TRUE(peeked);
  EXPECT_EQ(peeked->message, 0x400u);
  EXPECT_EQ(peeked->y, 15u);
  const auto taken = peekMessage({}, true);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->window, 7u);
  EXPECT_EQ(taken->lParam, 12u);
  EXPECT_EQ(drain(), std::vector<std::uintptr_t>{0x401});
}

TEST(MessageQueue, FilterByWindowAndRange) {
  drain();
  const ThreadQueueId self = currentThreadQueue();
  for (auto m : {message(0x10), message(0x20, 5), message(0x30), message(0x40, 6)}) {
    ASSERT_TRUE(postThreadMessage(self, m));
  }
  // Takes 0x20 alone and leaves 0x10, 0x30 and 0x40 for the next filters.
  EXPECT_EQ(drain({5, 0, 0}), std::vector<std::uintptr_t>{0x20});
  // Window 0 does not restrict the window, so 0x40, posted for window 6, is taken too.
  EXPECT_EQ(drain({0, 0x30, 0x40}), (std::vector<std::uintptr_t>{0x30, 0x40}));
  EXPECT_EQ(drain(), std::vector<std::uintptr_t>{0x10});
}

TEST(MessageQueue, EachThreadHasItsOwnQueue) {
  drain();
  std::mutex mutex;
  std::condition_variable changed;
  ThreadQueueId workerQueue = 0;
  bool posted = false;
  std::vector<std::uintptr_t> workerGot;

  std::thread worker([&] {
    std::unique_lock lock(mutex);
    workerQueue = currentThreadQueue();
    changed.notify_all();
    // The wait releases the mutex, which lets the main thread post before the worker drains its
    // queue.
    changed.wait(lock, [&] { return posted; });
    workerGot = drain();
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return workerQueue != 0; });
    EXPECT_NE(workerQueue, currentThreadQueue());
    ASSERT_TRUE(postThreadMessage(workerQueue, message(1)));
    ASSERT_TRUE(postThreadMessage(workerQueue, message(2)));
    posted = true;
    changed.notify_all();
  }
  worker.join();
  EXPECT_EQ(workerGot, (std::vector<std::uintptr_t>{1, 2}));
  EXPECT_TRUE(drain().empty());
  // join() returns only after the worker's thread_local objects are destroyed, so its ID has
  // already left the registry.
  EXPECT_FALSE(postThreadMessage(workerQueue, message(3)));
  EXPECT_FALSE(postThreadMessage(0, message(3)));
}

}  // namespace
}  // namespace qm::platform
