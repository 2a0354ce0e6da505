// Tasks that other threads hand to the window's thread, carried by Qt's event
// queue. Each task travels in an event of its own; the hand-off is marked for
// ThreadSanitizer (base/thread_hand_off.h), which cannot see Qt's queue,
// so that what the sender wrote before queueing is ordered before the task
// and the task's own accesses are checked against every other thread.
#pragma once

#include <QObject>
#include <functional>

namespace qm::kernel {

class WindowThreadTasks : public QObject {
 public:
  // The tasks run on the thread that makes this object (its Qt thread).
  WindowThreadTasks() = default;

  // Queues `task`; the caller does not wait. A task still queued when this
  // object is destroyed never runs.
  void post(std::function<void()> task);
  // Queues `task` and waits until it has run: true, or false when it never
  // will (this object was destroyed first). What the task wrote is the
  // caller's to read once this returns true. Not from this object's thread.
  bool runAndWait(const std::function<void()>& task);

 protected:
  bool event(QEvent* event) override;
};

}  // namespace qm::kernel
