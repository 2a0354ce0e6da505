// Telling the user that the program could not start.
//
// The launcher links no graphical toolkit, so a failure is always written as
// one line "Error: <message>" on standard error. When a display is available,
// the message is also shown in a desktop dialog by running the first installed
// dialog tool (zenity, kdialog, xmessage) with the message as one argument: the
// tool is started directly, never through a shell, so no character of the
// message is interpreted. On Windows the dialog is the system's own message
// box (MessageBoxW, the message converted from UTF-8 to UTF-16).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm::platform {

// What decides whether and how a dialog is shown; fromProcess() reads the
// real environment.
struct DialogEnvironment {
  bool displayAvailable = false;
  std::string searchPath;  // like $PATH

  static DialogEnvironment fromProcess();
};

// The argument vector of the dialog tool that would show `message`, the
// tool's full path first; nothing when there is no display or no tool.
std::optional<std::vector<std::string>> errorDialogCommand(const std::string& message,
                                                           const DialogEnvironment& environment);

// Writes the stderr line, then shows the dialog (if any) and waits until the
// user closes it.
void showErrorMessage(const std::string& message, const DialogEnvironment& environment);

// Tells the user something the start passed over; the start goes on. The
// line "Warning: <message>" on standard error, which is where a user who
// starts the program from a terminal looks. A Windows program of the GUI
// subsystem has no standard error to show: there the message is also shown
// in a message box titled "Warning" (warning icon, one OK button), and the
// start waits until the user closes it.
void showWarningMessage(const std::string& message, const DialogEnvironment& environment);

}  // namespace qm::platform
