// The window on screen on Windows, built with the system's own controls from
// the window definition. It reads every unit's state from the unit model and
// catches up on a timer, so that other threads never touch a control: what
// they ask of the window reaches its thread as a private message.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "kernel/core/runtime.h"
#include "kernel/view/common/window_view.h"
#include "kernel/view/win32/win32_list_box.h"
#include "base/mutex.h"

namespace qm::kernel {

class Win32View : public WindowView {
 public:
  // Makes the (hidden) main window. Called on the window's thread. The
  // window may fail to exist (no desktop): window() is then null and
  // loadWindow() shows nothing.
  explicit Win32View(Runtime& runtime, Exit exit = Exit::EndProcess);
  ~Win32View() override;

  // Loads the common controls, whose version 6 (which the executable's
  // manifest asks for) draws the controls in the system's visual style and
  // which give the lists their tool tips. For the window alone: a host
  // without one never loads them. Called before the first view is made.
  static void loadCommonControls();

  void loadWindow() override;
  void runMessageLoop() override EXCLUDES(tasksMutex_);
  void paintPending() override EXCLUDES(tasksMutex_);
  void post(std::function<void()> task) override EXCLUDES(tasksMutex_);
  Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) override
      EXCLUDES(tasksMutex_);
  void alert() override;
  void popUpMenu(uint32_t menu) override EXCLUDES(tasksMutex_);
  void* unitWidget(uint32_t unit) override;
  std::optional<std::string> chooseFolder() override;
  void showFatal(const std::string& text) override EXCLUDES(tasksMutex_);

  HWND window() const { return window_; }
  // Why the main window could not be made (a Win32 error code), when it could not.
  DWORD creationError() const { return creationError_; }
  HMENU menu(uint32_t menu) const;
  const Win32ListBox* list(uint32_t unit) const;
  // The menu command identifier of a menu item, 0 for none.
  UINT menuCommand(uint32_t menuItem) const;
  // Runs the tasks other threads have queued (the private message does this).
  void runQueuedTasks() EXCLUDES(tasksMutex_);

 private:
  struct FontDeleter {
    void operator()(HFONT font) const { ::DeleteObject(font); }
  };
  struct MenuDeleter {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
  };

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) EXCLUDES(tasksMutex_);
  // The stored layout is in pixels at 96 DPI; the window shows it at its
  // own DPI.
  int scaled(int length) const;
  Rect scaled(const Rect& stored) const;
  int unscaled(int length) const;
  void rescale(UINT dpi, const RECT& frame);
  void buildUnit(const UnitDescription& unit, UINT controlId);
  void buildMenus();
  bool windowMade() const override { return window_ != nullptr; }
  void showCaption(std::string_view text) override;
  void enableMenuItem(uint32_t menuItem, bool enabled) override;
  void checkMenuItem(uint32_t menuItem, bool checked) override;
  void enableButton(uint32_t button, bool enabled) override;
  void refreshLists() override;
  std::optional<std::size_t> shownRows(uint32_t list) const override;
  void showCurrentItem(uint32_t list, int current) override;
  bool setsHandCursor(HWND control) const;
  // Queues `task` for the window's thread, even when called there.
  void queue(std::function<void()> task) EXCLUDES(tasksMutex_);
  // Runs `task` on the window's thread and waits for it; false when that
  // thread no longer serves tasks (its message loop has ended).
  bool runOnWindowThread(const std::function<void()>& task) EXCLUDES(tasksMutex_);
  void endTasks() EXCLUDES(tasksMutex_);

  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
  int rowHeight_ = 16;
  HWND window_ = nullptr;
  DWORD creationError_ = ERROR_SUCCESS;
  std::map<uint32_t, HWND> controls_;
  std::map<UINT, uint32_t> unitOfControl_;  // control identifier -> unit
  std::map<uint32_t, std::unique_ptr<Win32ListBox>> lists_;
  std::map<uint32_t, std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>> menus_;
  struct ShortcutsDeleter {
    void operator()(HACCEL table) const { ::DestroyAcceleratorTable(table); }
  };
  std::unique_ptr<std::remove_pointer_t<HACCEL>, ShortcutsDeleter> shortcuts_;
  std::map<uint32_t, UINT> commandOfItem_;  // menu item -> command identifier
  std::map<uint32_t, HMENU> menuOfItem_;    // menu item -> the pop-up menu holding it
  std::map<UINT, uint32_t> itemOfCommand_;
  std::optional<POINT> releasedAt_;  // screen position of the last right-button release over a list

  Mutex tasksMutex_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(tasksMutex_);
  bool tasksEnded_ GUARDED_BY(tasksMutex_) = false;
};

}  // namespace qm::kernel
