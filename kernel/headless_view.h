// The view of a run without a display: the window thread serves a queue of
// tasks that the host hands it, and message boxes go to the host's callbacks.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "kernel/host_api.h"
#include "kernel/runtime.h"
#include "kernel/view.h"

namespace qm::kernel {

class HeadlessView : public View {
 public:
  HeadlessView(Runtime& runtime, const qm_host_callbacks& callbacks);

  void loadWindow() override;
  void runMessageLoop() override;
  void post(std::function<void()> task) override;
  Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) override;
  void alert() override;
  void popUpMenu(uint32_t menu) override;
  void stateChanged() override {}
  void* unitWidget(uint32_t) override { return nullptr; }
  void showFatal(const std::string& text) override;
  bool hosted() const override { return true; }

  // Runs `task` on the window's thread and waits for it; false when the
  // window thread no longer serves tasks (the run has ended).
  bool runOnWindowThread(const std::function<void()>& task);
  // Ends the message loop.
  void closeWindow();
  // The window thread has left the entry routine: no task will run any more.
  void windowThreadEnded();
  bool windowLoaded();
  uint32_t poppedMenu() const { return poppedMenu_.load(); }

 private:
  Runtime& runtime_;
  qm_host_callbacks callbacks_;
  std::mutex boxMutex_;

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
  bool ended_ = false;
  bool loaded_ = false;
  std::atomic<uint32_t> poppedMenu_{0};
};

}  // namespace qm::kernel
