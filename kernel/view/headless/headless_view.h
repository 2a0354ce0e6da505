// The view of a run without a display: the window thread serves a queue of
// tasks that the host hands it, and message boxes go to the host's callbacks.
#pragma once

#include <atomic>
#include <deque>

#include "kernel/host/host_api.h"
#include "kernel/core/runtime.h"
#include "kernel/view/view.h"
#include "base/mutex.h"

namespace qm::kernel {

class HeadlessView : public View {
 public:
  HeadlessView(Runtime& runtime, const qm_host_callbacks& callbacks);

  void loadWindow() override EXCLUDES(queueMutex_);
  void runMessageLoop() override EXCLUDES(queueMutex_);
  void post(std::function<void()> task) override EXCLUDES(queueMutex_);
  Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) override
      EXCLUDES(callbackMutex_);
  void alert() override EXCLUDES(callbackMutex_);
  void popUpMenu(uint32_t menu) override;
  void stateChanged() override {}
  void* unitWidget(uint32_t) override { return nullptr; }
  void showFatal(const std::string& text) override EXCLUDES(callbackMutex_);
  bool hosted() const override { return true; }

  // Runs `task` on the window's thread and waits for it; false when the
  // window thread no longer serves tasks (the run has ended).
  bool runOnWindowThread(const std::function<void()>& task) EXCLUDES(queueMutex_);
  // Ends the message loop.
  void closeWindow() EXCLUDES(queueMutex_);
  // The window thread has left the entry routine: no task will run any more.
  void windowThreadEnded() EXCLUDES(queueMutex_);
  // Waits until the window is loaded (true) or the run has ended without it.
  bool windowLoaded() EXCLUDES(queueMutex_);
  uint32_t poppedMenu() const { return poppedMenu_.load(); }

 private:
  Runtime& runtime_;
  // The host's callbacks are called one at a time.
  Mutex callbackMutex_;
  qm_host_callbacks callbacks_ GUARDED_BY(callbackMutex_);

  Mutex queueMutex_;
  ConditionVariable queueChanged_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(queueMutex_);
  bool closed_ GUARDED_BY(queueMutex_) = false;
  bool ended_ GUARDED_BY(queueMutex_) = false;
  bool loaded_ GUARDED_BY(queueMutex_) = false;
  std::atomic<uint32_t> poppedMenu_{0};
};

}  // namespace qm::kernel
