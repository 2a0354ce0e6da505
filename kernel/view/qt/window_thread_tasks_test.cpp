/*
 * Each test makes the tasks object on its own thread, which plays the window's thread, and calls
 * it from a worker. Nothing queued moves until the test's thread processes or removes the events,
 * so the test decides when a task runs or is dropped. A worker blocked in runAndWait can't be
 * joined before that, hence the loops on returned.
 */
#include "kernel/view/qt/window_thread_tasks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qm::kernel {
namespace {

void application() {
  static int argc = 1;
  static char name[] = "window_thread_tasks_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

TEST(WindowThreadTasksTest, PostedTasksRunOnTheWindowThreadInTheirOrder) {
  application();
  WindowThreadTasks tasks;
  const std::thread::id windowThread = std::this_thread::get_id();
  std::vector<int> order;
  bool allOnTheWindowThread = true;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      tasks.post([&, i] {
        // No lock: the tasks run one after another on the test's thread.
        order.push_back(i);
        allOnTheWindowThread = allOnTheWindowThread && std::this_thread::get_id() == windowThread;
      });
  });
  // Joined first, so that all hundred tasks are queued before the events are processed.
  worker.join();
  EXPECT_TRUE(order.empty());  // nothing runs before the window thread takes its events
  QCoreApplication::processEvents();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnTheWindowThread);
}

TEST(WindowThreadTasksTest, AWaitingCallerReadsWhatItsTaskWrote) {
  application();
  WindowThreadTasks tasks;
  const std::thread::id windowThread = std::this_thread::get_id();
  std::atomic<bool> returned{false};
  bool ran = false;
  std::thread::id ranOn;
  std::vector<int> written;
  std::vector<int> readByTheCaller;
  std::thread worker([&] {
    ran = tasks.runAndWait([&] {
      ranOn = std::this_thread::get_id();
      written = {1, 2, 3};
    });
    readByTheCaller = written;
    returned = true;
  });
  while (!returned) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, windowThread);
  EXPECT_EQ(readByTheCaller, (std::vector<int>{1, 2, 3}));
}

// What happens to the tasks still queued when the window goes: Qt deletes
// their events unread, as here.
TEST(WindowThreadTasksTest, AWaitingCallerLearnsThatItsTaskWasDropped) {
  application();
  WindowThreadTasks tasks;
  std::atomic<bool> returned{false};
  // Starts true, so that false can only come from runAndWait.
  bool ran = true;
  bool taskRan = false;
  std::thread worker([&] {
    ran = tasks.runAndWait([&] { taskRan = true; });
    returned = true;
  });
  while (!returned) {
    // Deleting the event destroys its promise unfulfilled, which wakes the worker with a
    // future_error, and runAndWait returns false. Repeated, since the worker may not have queued
    // its task yet.
    QCoreApplication::removePostedEvents(&tasks);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(taskRan);
}

}  // namespace
}  // namespace qm::kernel
