/*
 * Runs a window without a display: its thread works through a queue that other threads fill, while
 * message boxes and alerts call the host on the calling thread. The flags loaded_, closed_ and
 * ended_ share the queue's mutex and condition variable, so a change to one wakes the waiting
 * threads. Closing lets queued tasks run; the end of the window thread discards them.
 */
#include "kernel/view/headless/headless_view.h"

#include <future>

namespace qm::kernel {

HeadlessView::HeadlessView(Runtime& runtime, const qm_host_callbacks& callbacks)
    : runtime_(runtime), callbacks_(callbacks) {}

void HeadlessView::loadWindow() {
  const UnitDescription* own = runtime_.model().window().windowUnit();
  // Raised before the lock is taken, since closeWindow needs the same mutex.
  if (own != nullptr) runtime_.raiseEvent(own->id, QM_EVENT_WINDOW_START_UP, 0, nullptr);
  MutexLock lock(queueMutex_);
  loaded_ = true;
  queueChanged_.notifyAll();
}

bool HeadlessView::windowLoaded() {
  MutexLock lock(queueMutex_);
  while (!loaded_ && !ended_) queueChanged_.wait(queueMutex_);
  return loaded_;
}

void HeadlessView::runMessageLoop() {
  for (;;) {
    std::function<void()> task;
    {
      MutexLock lock(queueMutex_);
      while (!closed_ && tasks_.empty()) queueChanged_.wait(queueMutex_);
      // Empty here means closed: with three tasks left at closing, all three still run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void HeadlessView::post(std::function<void()> task) {
  // A task posted from the window thread runs at once, ahead of those already queued.
  if (runtime_.onWindowThread()) {
    task();
    return;
  }
  MutexLock lock(queueMutex_);
  if (ended_) return;
  tasks_.push_back(std::move(task));
  queueChanged_.notifyAll();
}

// Not for the window thread itself, which would wait for a task that only it can run.
bool HeadlessView::runOnWindowThread(const std::function<void()>& task) {
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> finished = done->get_future();
  {
    MutexLock lock(queueMutex_);
    // Checked under the lock that guards the push, so nothing is queued after windowThreadEnded
    // has emptied the queue.
    if (ended_ || closed_) return false;
    tasks_.push_back([task, done] {
      task();
      done->set_value(true);
    });
    queueChanged_.notifyAll();
  }
  try {
    return finished.get();
  } catch (const std::future_error&) {
    return false;  // the run ended before the task could run
  }
}

void HeadlessView::closeWindow() {
  MutexLock lock(queueMutex_);
  closed_ = true;
  queueChanged_.notifyAll();
}

// Tasks still queued when the window thread ends are dropped; a host waiting
// for one of them learns that the run is over.
void HeadlessView::windowThreadEnded() {
  // Declared outside the lock's scope, so the tasks are destroyed after the mutex is released.
  std::deque<std::function<void()>> dropped;
  {
    MutexLock lock(queueMutex_);
    ended_ = true;
    dropped.swap(tasks_);
    queueChanged_.notifyAll();
  }
}

Answer HeadlessView::messageBox(const std::string& text, Buttons buttons,
                                const std::string& title) {
  // Held for the whole callback, so a second box or alert waits until the host has answered the
  // first.
  MutexLock lock(callbackMutex_);
  if (callbacks_.message_box == nullptr) return Answer::Ok;
  int answer =
      callbacks_.message_box(callbacks_.context, title.c_str(), text.c_str(),
                             buttons == Buttons::OkCancel ? QM_BUTTONS_OK_CANCEL : QM_BUTTONS_OK);
  return answer == QM_ANSWER_OK ? Answer::Ok : Answer::Cancel;
}

void HeadlessView::alert() {
  MutexLock lock(callbackMutex_);
  if (callbacks_.alert != nullptr) callbacks_.alert(callbacks_.context);
}

void HeadlessView::popUpMenu(uint32_t menu) { poppedMenu_.store(menu); }

void HeadlessView::showFatal(const std::string& text) {
  messageBox(text, Buttons::Ok, "Quillmark");
}

}  // namespace qm::kernel
