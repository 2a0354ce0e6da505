// The window on screen, built with Qt widgets from the window definition. It
// reads every unit's state from the unit model and refreshes in batches on a
// timer, so that other threads never touch a widget.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "kernel/view/qt/list_model.h"
#include "kernel/core/runtime.h"
#include "kernel/view/common/window_view.h"
#include "kernel/view/qt/window_thread_tasks.h"

class QMenu;

namespace qm::kernel {

class MainWindow;

class QtView : public WindowView {
 public:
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
  void* unitWidget(uint32_t unit) override;
  std::optional<std::string> chooseFolder() override;
  void showFatal(const std::string& text) override;

  QWidget* window() const;
  QMenu* menu(uint32_t menu) const;

 private:
  // One of the program's texts (GB18030) as the window shows it.
  QString shown(std::string_view text) const;
  void buildUnit(const UnitDescription& unit);
  void buildMenus();
  void nameListsByTheirCaptions();
  bool windowMade() const override { return window_ != nullptr; }
  void showCaption(std::string_view text) override;
  void enableMenuItem(uint32_t menuItem, bool enabled) override;
  void checkMenuItem(uint32_t menuItem, bool checked) override;
  void enableButton(uint32_t button, bool enabled) override;
  void refreshLists() override;
  std::optional<std::size_t> shownRows(uint32_t list) const override;
  void showCurrentItem(uint32_t list, int current) override;
  // Runs `task` on the window's thread and waits for it.
  void runOnWindowThread(const std::function<void()>& task);

  std::unique_ptr<MainWindow> window_;
  std::map<uint32_t, QPointer<QWidget>> widgets_;
  std::map<uint32_t, ListModel*> lists_;
  std::map<uint32_t, QMenu*> menus_;
  std::map<uint32_t, QAction*> actions_;
  QTimer refreshTimer_;
  QPoint releasedAt_;  // global position of the last right-button release over a list
  // Last, so that tasks still queued are dropped before anything they use goes.
  WindowThreadTasks tasks_;
};

}  // namespace qm::kernel
