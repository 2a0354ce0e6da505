#include "kernel/view/qt/window_thread_tasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <future>
#include <optional>

#include "base/thread_hand_off.h"

namespace qm::kernel {
namespace {

const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// One queued task, and for a waiting sender the promise of its end. Qt
// deletes the event on the receiving thread, after delivery or, undelivered,
// when the receiver goes; either way the event was the sender's until then.
class TaskEvent : public QEvent {
 public:
  explicit TaskEvent(std::function<void()> task, std::optional<std::promise<void>> done = {})
      : QEvent(kTaskEvent), task_(std::move(task)), done_(std::move(done)) {}
  ~TaskEvent() override { handOffReceived(this); }

  // REQUIRES: handOffReceived(this) on this thread.
  void run() {
    task_();
    // Setting the promise orders the task's writes before the sender's
    // return from waiting for it.
    if (done_) done_->set_value();
  }

 private:
  std::function<void()> task_;
  std::optional<std::promise<void>> done_;
};

void queue(QObject* receiver, TaskEvent* event) {
  handOffSent(event);
  QCoreApplication::postEvent(receiver, event);
}

}  // namespace

void WindowThreadTasks::post(std::function<void()> task) {
  queue(this, new TaskEvent(std::move(task)));
}

bool WindowThreadTasks::runAndWait(const std::function<void()>& task) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  queue(this, new TaskEvent([&task] { task(); }, std::move(done)));
  try {
    finished.get();
    return true;
  } catch (const std::future_error&) {
    return false;  // dropped with the receiver, never run
  }
}

bool WindowThreadTasks::event(QEvent* event) {
  // Before even its type is read; an event that was not handed off has no
  // mark, and taking none costs nothing.
  handOffReceived(event);
  if (event->type() != kTaskEvent) return QObject::event(event);
  static_cast<TaskEvent*>(event)->run();
  return true;
}

}  // namespace qm::kernel
