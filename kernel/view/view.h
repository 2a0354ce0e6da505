// What the runtime asks of the window's presentation. Three views implement it:
// the Qt widgets view, the Win32 view and the headless view that a host drives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm::kernel {

enum class Buttons { Ok = 0, OkCancel = 1 };
enum class Answer { Ok = 0, Cancel = 1 };

class View {
 public:
  virtual ~View() = default;

  // Builds the window from the model's definition and shows it. Window thread.
  virtual void loadWindow() = 0;
  // Runs until the main window closes (or the host ends the run). Window thread.
  virtual void runMessageLoop() = 0;
  // Runs `task` on the window's thread: at once when called there, otherwise
  // queued (the caller does not wait).
  virtual void post(std::function<void()> task) = 0;
  // Modal box; from any thread. A caller on another thread waits until the
  // window's thread has had the box answered. Texts are UTF-8.
  virtual Answer messageBox(const std::string& text, Buttons buttons, const std::string& title) = 0;
  virtual void alert() = 0;
  // Shows `menu`'s items as a pop-up at the pointer; from any thread.
  virtual void popUpMenu(uint32_t menu) = 0;
  // Unit properties or state changed; from any thread.
  virtual void stateChanged() = 0;
  // Shows the window as the model has it now and handles what the system
  // has queued for it (painting, timers, other threads' tasks), but no user
  // input, which waits: for a handler that keeps the window's thread busy
  // for long. Window thread.
  virtual void paintPending() {}
  // A thread that the program started has ended; from that thread.
  virtual void programThreadEnded() {}
  // The native widget of a unit, or null.
  virtual void* unitWidget(uint32_t unit) = 0;
  // The system's folder dialog, over the window; the folder chosen (UTF-8),
  // or nothing when the user cancels or the view has none. Window thread.
  virtual std::optional<std::string> chooseFolder() { return std::nullopt; }
  // Shows a fatal error (UTF-8) before the process ends; from any thread.
  virtual void showFatal(const std::string& text) = 0;
  // True when exit program comes back to the entry routine instead of ending
  // the process (a run that a host or a test drives).
  virtual bool hosted() const = 0;
};

}  // namespace qm::kernel
