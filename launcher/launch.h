// The launcher's start: find, check and unpack the payload of the executable,
// load the kernel module from the unpack folder and hand it the program image.
//
// The steps run against a LauncherPlatform, so that tests can start them on
// any file, in any folder, as any user, and see the message instead of a
// dialog. The shipped executable uses SystemLauncherPlatform.
//
// Order of the work. The trailer is checked and the payload read, then the
// module index before it (launcher/module_index_format.h), the private base
// folder found, the payload unscrambled and its header read. Every start
// reads every module file it leaves for loading and compares it with the
// size and checksum that the index gives for it: when the unpack folder
// exists, is private and every module in it holds its bytes, nothing is
// inflated or written, and the kernel is loaded from there. Otherwise (or
// when the executable has no index) every check of the payload, down to the
// last module record, passes before anything is written, and the index must
// list exactly what the records hold: a refused payload writes no module and
// no unpack folder (only the private base folder, when it has to be made, is
// made earlier, as the temporary directory is looked up). Then the unpack
// folder is created (or an existing one used) and checked to be private,
// the hidden files that killed starts left there are removed, and every
// module is kept when it holds the payload's bytes exactly or written; the
// first that cannot be written ends the start with the cause, so that no
// older copy that was not checked gets loaded. Every module is then read
// back and checked as above.
//
// The kernel is loaded through the open file that was read for its check
// (its load name is /proc/self/fd/<file>), so that what runs is what was
// checked, whatever is renamed over its name in between. The unpack
// folder's descriptor stays open for the life of the process and the kernel
// is told it (QM_KERNEL_FOLDER_SYMBOL): the kernel loads its support modules
// from that same folder, whatever happens to the folder's path. The base
// folder stays open as well, which marks a folder beside a squatted
// per-user name as in use (platform/private_temp_dir.h). The payload
// and unpacked buffers are released before the kernel entry runs and before
// any message is shown. Running out of memory anywhere before the entry
// ends in "Insufficient memory!".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/input_file.h"
#include "platform/native_types.h"
#include "platform/private_temp_dir.h"
#include "base/result.h"

namespace qm {

class LauncherPlatform {
 public:
  virtual ~LauncherPlatform() = default;

  // The executable file that carries the payload.
  virtual std::optional<std::string> executablePath() = 0;
  // Null when the file cannot be opened.
  virtual std::unique_ptr<platform::InputFile> openForReading(const std::string& path) = 0;
  // Where the private base folder is looked for.
  virtual platform::TemporaryEnvironment temporaryEnvironment() = 0;
  // The user whom the private folders must belong to.
  virtual platform::UserId currentUser() = 0;
  // Tells the user that the start failed.
  virtual void showError(const std::string& message) = 0;
  // Tells the user of a folder that was passed over; the start goes on.
  virtual void warn(const std::string& message) = 0;
};

// The running process: its own executable, its environment, its user, stderr
// (warnings, and failures without a display) and a desktop dialog (failures;
// on Windows warnings too).
class SystemLauncherPlatform : public LauncherPlatform {
 public:
  std::optional<std::string> executablePath() override;
  std::unique_ptr<platform::InputFile> openForReading(const std::string& path) override;
  platform::TemporaryEnvironment temporaryEnvironment() override;
  platform::UserId currentUser() override;
  void showError(const std::string& message) override;
  void warn(const std::string& message) override;
};

// Runs every step up to and including the kernel entry, which gets
// `imageAddress`. Returns the first failure; success once the entry returns.
Status launch(LauncherPlatform& platform, std::uintptr_t imageAddress);

// launch(), with a failure shown through the platform. The process's exit
// status: 0 on success, 1 after a failure.
int runLauncher(LauncherPlatform& platform, std::uintptr_t imageAddress);

}  // namespace qm
