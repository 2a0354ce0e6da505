// The window on screen, built with Qt widgets from the window definition. It
// reads every unit's state from the unit model and refreshes in batches on a
// timer, so that other threads never touch a widget.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "kernel/list_model.h"
#include "kernel/runtime.h"
#include "kernel/view.h"
#include "kernel/window_thread_tasks.h"

class QMenu;

namespace qm::kernel {

class MainWindow;

class QtView : public View {
 public:
  // How often the views catch up with the unit model while it changes.
  static constexpr int kRefreshMilliseconds = 50;

  // What exit program does: end the process (the kernel entry), or come back
  // to the entry routine (a test that runs the program in its own process).
  enum class Exit { EndProcess, ReturnToProgram };

  // REQUIRES: a QApplication exists; called on its thread.
  explicit QtView(Runtime& runtime, Exit exit = Exit::EndProcess);
  ~QtView() override;

  void loadWindow() override;
  void runMessageLoop() override;
  void paintPending() override;
  void post(std::function<void()> task) override;
  Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) override;
  void alert() override;
  void popUpMenu(uint32_t menu) override;
  void stateChanged() override;
  void programThreadEnded() override;
  void* unitWidget(uint32_t unit) override;
  std::optional<std::string> chooseFolder() override;
  void showFatal(const std::string& text) override;
  bool hosted() const override { return exit_ == Exit::ReturnToProgram; }

  // Catches up with the unit model now (the timer does this while it changes).
  void refresh();
  QWidget* window() const;
  QMenu* menu(uint32_t menu) const;

 private:
  // One of the program's texts (GB18030) as the window shows it.
  QString shown(std::string_view text) const;
  void buildUnit(const UnitDescription& unit);
  void buildMenus();
  void nameListsByTheirCaptions();
  void applyState();
  void applyCurrentItems();
  // Runs `task` on the window's thread and waits for it.
  void runOnWindowThread(const std::function<void()>& task);

  Runtime& runtime_;
  Exit exit_;
  std::unique_ptr<MainWindow> window_;
  std::map<uint32_t, QPointer<QWidget>> widgets_;
  std::map<uint32_t, ListModel*> lists_;
  std::map<uint32_t, QMenu*> menus_;
  std::map<uint32_t, QAction*> actions_;
  QTimer refreshTimer_;
  uint64_t appliedState_ = ~uint64_t{0};
  std::map<uint32_t, int> appliedCurrent_;
  QPoint releasedAt_;  // global position of the last right-button release over a list
  // Last, so that tasks still queued are dropped before anything they use goes.
  WindowThreadTasks tasks_;
};

}  // namespace qm::kernel
