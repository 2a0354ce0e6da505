// Test support: a view that records what the runtime asks of it.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/view/view.h"

namespace qm::kernel::testing {

// Stands in for a real window in tests: calls are counted or stored in public fields, and message
// boxes are answered at once with a preset answer. Posted tasks wait in a queue until the message
// loop is run, which then works through them in posting order.
class FakeView : public View {
 public:
  struct Box {
    std::string text;
    Buttons buttons;
    std::string title;
  };

  void loadWindow() override { ++loads; }
  void runMessageLoop() override {
    // Returns once the queue is empty instead of waiting for more. Each task is taken off the
    // queue before it runs, so a task may post another, which runs in the same loop.
    while (!queued.empty()) {
      auto task = std::move(queued.front());
      queued.pop_front();
      task();
    }
  }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    queued.push_back(std::move(task));
  }
  Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) override {
    std::lock_guard lock(mutex);
    boxes.push_back({text, buttons, title});
    return answer;
  }
  void alert() override {}
  void popUpMenu(uint32_t menu) override { poppedMenus.push_back(menu); }
  void stateChanged() override { ++stateChanges; }
  void* unitWidget(uint32_t) override { return nullptr; }
  void showFatal(const std::string& text) override { fatal = text; }
  bool hosted() const override { return hostedRun; }

  std::mutex mutex;
  bool hostedRun = true;
  int loads = 0;
  int stateChanges = 0;
  Answer answer = Answer::Ok;
  std::vector<Box> boxes;
  std::vector<uint32_t> poppedMenus;
  std::deque<std::function<void()>> queued;
  std::string fatal;
};

}  // namespace qm::kernel::testing
