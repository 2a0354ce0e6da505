// Test support: a view that passes everything to the view it wraps and notes
// the alert signals on their way, on the thread that gives them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kernel/view/view.h"

namespace qm::kernel::testing {

class ObservedView : public View {
 public:
  explicit ObservedView(std::unique_ptr<View> inner) : inner_(std::move(inner)) {}

  // Called on the thread that gives the signal, after the wrapped view heard it.
  void onAlert(std::function<void()> listener) { listener_ = std::move(listener); }
  int alertCount() const { return alerts_.load(); }

  void loadWindow() override { inner_->loadWindow(); }
  void runMessageLoop() override { inner_->runMessageLoop(); }
  void post(std::function<void()> task) override { inner_->post(std::move(task)); }
  Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) override {
    return inner_->messageBox(text, buttons, title);
  }
  void alert() override {
    alerts_.fetch_add(1);
    inner_->alert();
    if (listener_) listener_();
  }
  void popUpMenu(uint32_t menu) override { inner_->popUpMenu(menu); }
  void stateChanged() override { inner_->stateChanged(); }
  void paintPending() override { inner_->paintPending(); }
  void* unitWidget(uint32_t unit) override { return inner_->unitWidget(unit); }
  void showFatal(const std::string& text) override { inner_->showFatal(text); }
  bool hosted() const override { return inner_->hosted(); }

 private:
  std::unique_ptr<View> inner_;
  std::atomic<int> alerts_{0};
  std::function<void()> listener_;
};

}  // namespace qm::kernel::testing
