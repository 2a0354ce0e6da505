#include "app/worker/folder_scan.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "app/bound_cells.h"
#include "app/text/file_size.h"
#include "app/text/message_pump.h"
#include "app/text/pointer_text.h"
#include "app/units.h"
#include "app/routines.h"
#include "app/worker/globals.h"
#include "app/worker/scan_progress.h"

namespace qm::app {

namespace {

constexpr uintptr_t kFilesMask = 0;
constexpr uintptr_t kFilesFlag = 1;
constexpr uintptr_t kFoldersMask = 0x10;
constexpr uintptr_t kFoldersFlag = 0;

// The scan's routine number and the places where it hands texts over, for
// the run-time error report.
constexpr uint32_t kScanRoutine = 0x04010008;
constexpr CodePlace kFolderTextPlace{kScanRoutine, 0x15C};
constexpr CodePlace kNameTextPlace{kScanRoutine, 0x186};

// Starts a search (pattern given) or continues it (pattern null).
Text searchNext(const Text* pattern, uintptr_t mask, uintptr_t flag, uintptr_t* handle) {
  const auto patternAddress =
      pattern != nullptr ? reinterpret_cast<uintptr_t>(pattern->data()) : uintptr_t{0};
  return Text::adopt(runtimeService(
      QM_SERVICE_DIR_SEARCH, {patternAddress, mask, flag, reinterpret_cast<uintptr_t>(handle)}));
}

// The folder text that the per-file handler wrote last in the scan this
// thread runs, with the sizes of its files; none before the scan's first
// file. Only the handler writes the folder text, and the files of one folder
// come one after the other, so it is written once for each folder's run of
// files. The scan holds it; the thread reaches it through a plain pointer.
thread_local std::optional<FolderSizes>* writtenFolder = nullptr;

void scanFolder(const char* folder, const char* pattern, Cell handler) {
  const std::string_view separator = constText(Cell::ConstSeparator);
  const Text last = rightText(folder, 1);
  const std::string_view folderText =
      folder != nullptr ? std::string_view(folder) : std::string_view();
  const Text prefix = textEquals(last.view(), separator) ? Text::copyOf(folderText)
                                                         : joinTexts({folderText, separator});
  const auto routineAddress =
      static_cast<uintptr_t>(kernelCommand(QM_CMD_TO_INTEGER, {subroutineArg(handler)}));
  qm_routine routine;
  std::memcpy(&routine, &routineAddress, sizeof routine);

  uintptr_t handle = 0;
  const Text filePattern = joinTexts({prefix.view(), pattern != nullptr ? pattern : ""});
  // The prefix stays as it is for the whole scan of this folder, and so does
  // its address.
  const auto prefixAddress = static_cast<int64_t>(textAddress(prefix, kFolderTextPlace));
  Text name = searchNext(&filePattern, kFilesMask, kFilesFlag, &handle);
  while (name.length() != 0) {
    const qm_cell args[2] = {integerArg(prefixAddress),
                             integerArg(static_cast<int64_t>(textAddress(name, kNameTextPlace)))};
    routine(2, args);
    name = searchNext(nullptr, kFilesMask, kFilesFlag, &handle);
  }

  const Text folderPattern = joinTexts({prefix.view(), constText(Cell::ConstAllFiles)});
  name = searchNext(&folderPattern, kFoldersMask, kFoldersFlag, &handle);
  while (name.length() != 0) {
    const Text first = leftText(name.data(), 1);
    if (!textEquals(first.view(), constText(Cell::ConstDot))) {
      const Text subFolder = joinTexts({prefix.view(), name.view()});
      scanFolder(subFolder.data(), pattern, handler);
    }
    name = searchNext(nullptr, kFoldersMask, kFoldersFlag, &handle);
    processPendingEvents();
  }
  runtimeService(QM_SERVICE_DIR_CLOSE, {handle});
}

}  // namespace

void folderScan(const char* folder, const char* pattern, Cell handler) {
  std::optional<FolderSizes> written;
  std::optional<FolderSizes>* const outer = std::exchange(writtenFolder, &written);
  scanFolder(folder, pattern, handler);
  writtenFolder = outer;
}

void perFileHandler(const char* folder, const char* name) {
  addListItem(Cell::IdListSource, name, folder);
  const std::string_view folderText =
      folder != nullptr ? std::string_view(folder) : std::string_view();
  const std::string_view nameText = name != nullptr ? std::string_view(name) : std::string_view();
  std::optional<FolderSizes> outsideAScan;
  std::optional<FolderSizes>& written = writtenFolder != nullptr ? *writtenFolder : outsideAScan;
  if (!written || written->folder() != folderText) {
    setWindowFolderText(folder);
    if (written) {
      written->setFolder(folderText);
    } else {
      written.emplace(folderText);
    }
  }
  addToSizeTotal(written->kilobytesOf(nameText));
  ScanProgress::fileFound(folderText);
}

}  // namespace qm::app

// The scan's texts stay alive and unchanged while the handler runs, and the
// handler keeps neither, so it reads them where they are.
extern "C" void qm_app_per_file_entry(uint32_t count, const qm_cell* args) {
  using namespace qm::app;
  const auto* folder = reinterpret_cast<const char*>(count > 0 ? qm_cell_address(&args[0]) : 0);
  const auto* name = reinterpret_cast<const char*>(count > 1 ? qm_cell_address(&args[1]) : 0);
  perFileHandler(folder, name);
}
