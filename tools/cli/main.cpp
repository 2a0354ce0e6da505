// quillmark-cli: runs Quillmark's program image without a display. It drops
// PATH onto the source list, waits for the worker, prints the three lists
// and, with --delete or --delete-cancel, presses the delete button. With
// keep rules of its own it decides the keep and delete lists itself, from
// the source list, and deletes through the held run's checks. Its exit
// status tells whether everything asked was done (cli_options.h).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/definition/program_ids.h"
#include "platform/dynamic_library.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/json_report.h"
#include "kernel/host/kernel_module.h"
#include "tools/cli/output_format.h"
#include "tools/cli/progress.h"

// Start of the program image: its address is passed to host.start, and the bytes are not read
// here.
extern "C" unsigned char __start_qm_image[];

namespace qm::cli {
namespace {

// The error of the first write to standard output that failed, 0 for none.
int outputError = 0;

void flushOutput() {
  if (std::fflush(stdout) != 0 && outputError == 0) outputError = errno != 0 ? errno : EIO;
}

class HostText {
 public:
  HostText(const host::HostInterface& host, char* text) : host_(host), text_(text) {}
  ~HostText() {
    if (text_ != nullptr) host_.free(text_);
  }
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  std::string_view view() const { return text_ != nullptr ? text_ : ""; }

 private:
  const host::HostInterface& host_;
  char* text_;
};

struct Session {
  const host::HostInterface& host;
  DeleteStep deleteStep = DeleteStep::None;
  qm_host* run = nullptr;  // set once the run has started, before any box
  std::string lastBox;     // the text of the last box shown, as shown
  FILE* boxes = stdout;    // where the boxes are printed
};

// Every box is printed as it is shown, in the desktop's language, one line
// for each line of its text, and answered OK, but the deletion's question
// under --delete-cancel.
int answerBox(void* context, const char* title, const char* text, int buttons) {
  auto& session = *static_cast<Session*>(context);
  auto shown = [&session](const char* programText) {
    if (session.run == nullptr) return std::string(programText);
    return std::string(
        HostText(session.host, session.host.shownText(session.run, programText)).view());
  };
  const std::string heading = escapedLine(shown(title));
  session.lastBox = shown(text);
  std::string_view rest = session.lastBox;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::fprintf(session.boxes, "[%s] %s\n", heading.c_str(),
                 escapedLine(rest.substr(0, end)).c_str());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  flushOutput();
  if (buttons == QM_BUTTONS_OK_CANCEL && session.deleteStep == DeleteStep::Cancel) {
    return QM_ANSWER_CANCEL;
  }
  return QM_ANSWER_OK;
}

// A list of a million items goes out in blocks of lines, not a call a line.
void printList(const host::HostInterface& host, qm_host* run, const char* header, uint32_t list,
               bool paths) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::printf("== %s ==\n", header);
  const uint32_t count = host.itemCount(run, list);
  std::string line;
  std::string block;
  block.reserve(kBlock + 4096);
  for (uint32_t index = 0; index < count; ++index) {
    const HostText text(host, host.itemShownText(run, list, index));
    line.clear();
    if (paths) line += HostText(host, host.itemData(run, list, index)).view();
    line += text.view();
    if (!printsAsItIs(line)) line = escapedLine(line);
    block += line;
    block += '\n';
    if (block.size() >= kBlock) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), stdout);
}

void printLists(const host::HostInterface& host, qm_host* run, bool paths) {
  printList(host, run, "source", QM_UNIT_LIST_SOURCE, paths);
  printList(host, run, "keep", QM_UNIT_LIST_KEEP, paths);
  printList(host, run, "delete", QM_UNIT_LIST_DELETE, paths);
  flushOutput();
}

std::filesystem::path fileSystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The file items of the source list: every item but the total read-out.
std::vector<SourceFile> sourceFiles(const host::HostInterface& host, qm_host* run,
                                    int64_t runStart) {
  std::vector<SourceFile> files;
  const uint32_t items = host.itemCount(run, QM_UNIT_LIST_SOURCE);
  for (uint32_t index = 0; index + 1 < items; ++index) {
    SourceFile file;
    file.folder = HostText(host, host.itemData(run, QM_UNIT_LIST_SOURCE, index)).view();
    file.name = HostText(host, host.itemText(run, QM_UNIT_LIST_SOURCE, index)).view();
    const std::string path = file.folder + file.name;
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(fileSystemPath(path), error);
    // A file whose time cannot be read counts as recent: kept.
    file.modifiedSeconds =
        error ? runStart
              : std::chrono::duration_cast<std::chrono::seconds>(
                    std::filesystem::file_time_type::clock::to_sys(modified).time_since_epoch())
                    .count();
    files.push_back(std::move(file));
  }
  return files;
}

void printLine(std::string line) {
  if (!printsAsItIs(line)) line = escapedLine(line);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// The source list as the window has it, the keep and delete lists as the
// tool decided them.
void printDecidedLists(const host::HostInterface& host, qm_host* run,
                       const std::vector<SourceFile>& files, const std::vector<Decision>& decisions,
                       bool paths) {
  printList(host, run, "source", QM_UNIT_LIST_SOURCE, paths);
  for (const bool deleted : {false, true}) {
    std::printf("== %s ==\n", deleted ? "delete" : "keep");
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (decisions[i].deleted != deleted) continue;
      printLine(paths ? files[i].folder + files[i].name : files[i].name);
    }
  }
  flushOutput();
}

void printNullEnded(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) std::fwrite(path.c_str(), 1, path.size() + 1, stdout);
  flushOutput();
}

// The window's delete list, as full paths.
std::vector<std::string> windowDeletePaths(const host::HostInterface& host, qm_host* run) {
  std::vector<std::string> paths;
  const uint32_t items = host.itemCount(run, QM_UNIT_LIST_DELETE);
  for (uint32_t index = 0; index + 1 < items; ++index) {
    std::string path(HostText(host, host.itemData(run, QM_UNIT_LIST_DELETE, index)).view());
    path += HostText(host, host.itemText(run, QM_UNIT_LIST_DELETE, index)).view();
    paths.push_back(std::move(path));
  }
  return paths;
}

// Deletes the files decided deleted, each while the kept versions of its
// file are unchanged, as the window's deletion does; each one's outcome.
std::vector<DeletionOutcome> deleteDecided(const host::HostInterface& host, qm_host* run,
                                           const std::vector<SourceFile>& files,
                                           const std::vector<Decision>& decisions, int32_t way) {
  std::vector<DeletionOutcome> outcomes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!decisions[i].deleted) continue;
    std::vector<std::string> kept;
    for (std::size_t j = 0; j < files.size(); ++j) {
      if (j != i && !decisions[j].deleted && decisions[j].group == decisions[i].group &&
          !decisions[j].versionText.empty()) {
        kept.push_back(files[j].folder + files[j].name);
      }
    }
    std::vector<const char*> keptTexts;
    for (const std::string& path : kept) keptTexts.push_back(path.c_str());
    const std::string path = files[i].folder + files[i].name;
    char* causeText = nullptr;
    const int32_t outcome =
        host.deleteListed(run, path.c_str(), keptTexts.data(),
                          static_cast<uint32_t>(keptTexts.size()), way, &causeText);
    const HostText cause(host, causeText);
    outcomes.push_back({path, outcome, std::string(cause.view())});
  }
  return outcomes;
}

Report reportOf(const host::HostInterface& host, qm_host* run, const CliOptions& options,
                const KeepRules& rules, int64_t runStart, const std::vector<SourceFile>& files,
                const std::vector<Decision>& decisions) {
  Report report;
  report.folder = options.path;
  report.runStart = runStart;
  report.rules = rules;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code error;
    const auto size =
        std::filesystem::file_size(fileSystemPath(files[i].folder + files[i].name), error);
    report.files.push_back(
        {files[i], decisions[i],
         error ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(size))});
  }
  report.leftOut = {host.leftOut(run, QM_LEFT_OUT_NAMELESS_FILES),
                    host.leftOut(run, QM_LEFT_OUT_NAMELESS_FOLDERS),
                    host.leftOut(run, QM_LEFT_OUT_UNREADABLE_FOLDERS),
                    host.leftOut(run, QM_LEFT_OUT_OTHER_FILE_SYSTEM_FOLDERS)};
  return report;
}

std::size_t countDeleted(const std::vector<Decision>& decisions) {
  std::size_t count = 0;
  for (const Decision& decision : decisions) count += decision.deleted ? 1 : 0;
  return count;
}

// "files deleted: i of N" while `files` files are deleted.
Progress deletionProgress(const host::HostInterface& host, qm_host* run, bool shown,
                          std::size_t files) {
  const uint64_t before = host.removalsAsked(run);
  return Progress(shown && files > 0, [&host, run, before, files] {
    return "quillmark-cli: files deleted: " + std::to_string(host.removalsAsked(run) - before) +
           " of " + std::to_string(files);
  });
}

// Why each file a deletion left was left.
const char* leftBecause(int32_t outcome) {
  switch (outcome) {
    case QM_DELETE_CHANGED: return "changed since it was listed";
    case QM_DELETE_KEPT_CHANGED: return "its newest version changed";
    case QM_DELETE_FOLDER_MOVED: return "the folder is no longer where it was dropped";
    default: return "it is not a listed file";
  }
}

// Names each file the deletion left on stderr; how many there were.
int reportFilesLeft(const host::HostInterface& host, qm_host* run) {
  int left = 0;
  for (;; ++left) {
    int32_t outcome = QM_DELETE_FAILED;
    char* causeText = nullptr;
    char* pathText = host.leftFile(run, static_cast<uint32_t>(left), &outcome, &causeText);
    if (pathText == nullptr) break;
    const HostText path(host, pathText);
    const HostText cause(host, causeText);
    const std::string why =
        outcome == QM_DELETE_FAILED ? std::string(cause.view()) : leftBecause(outcome);
    std::fprintf(stderr, "quillmark-cli: not deleted: %s: %s\n", escapedLine(path.view()).c_str(),
                 escapedLine(why).c_str());
  }
  return left;
}

int run(const CliOptions& options) {
  auto kernel = host::KernelModule::load();
  if (!kernel) {
    std::fprintf(stderr, "quillmark-cli: %s\n", kernel.error().message.c_str());
    return kExitFailed;
  }
  const host::HostInterface& host = (*kernel)->host();
  // With --null and --json nothing but their output goes to stdout.
  Session session{
      host, options.deleteStep, nullptr, {}, options.null || options.json ? stderr : stdout};
  const int64_t runStart = static_cast<int64_t>(std::time(nullptr));
  const qm_host_callbacks callbacks{&session, answerBox, nullptr};
  char error[512] = {};
  qm_host* program =
      host.start(reinterpret_cast<uintptr_t>(__start_qm_image), &callbacks, error, sizeof error);
  if (program == nullptr) {
    std::fprintf(stderr, "quillmark-cli: %s\n", error);
    return kExitFailed;
  }
  session.run = program;
  const bool showProgress = standardErrorIsTerminal();
  {
    const Progress scanning(showProgress, [&host, program] {
      // Once the run ends, the source list ends with its total read-out.
      const uint32_t items = host.itemCount(program, QM_UNIT_LIST_SOURCE);
      const bool ended = host.itemCount(program, QM_UNIT_LIST_KEEP) != 0;
      return "quillmark-cli: " + std::to_string(ended && items > 0 ? items - 1 : items) +
             " files found";
    });
    host.drop(program, QM_UNIT_LIST_SOURCE, options.path.c_str());
    host.waitThreads(program);
  }
  // A taken folder always ends with the keep list's read-out; a refused one
  // leaves the lists as they were: empty.
  const bool taken = host.itemCount(program, QM_UNIT_LIST_KEEP) != 0;
  // The tool decides the lists itself under keep rules of its own, for
  // --json, which says why each file is kept or deleted, and for --trash,
  // a way of deleting that the window's button does not take.
  const bool ownLists = options.keepRules || options.json || options.trash;
  const int32_t way = options.trash ? QM_DELETE_WAY_TO_TRASH : QM_DELETE_WAY_FOR_GOOD;
  const KeepRules rules = options.keepRules.value_or(KeepRules{});
  std::vector<SourceFile> files;
  std::vector<Decision> decisions;
  if (taken && ownLists) {
    files = sourceFiles(host, program, runStart);
    decisions = decideFiles(files, rules, runStart);
  }
  if (options.json) {
    Report report = reportOf(host, program, options, rules, runStart, files, decisions);
    if (!taken) report.refusal = session.lastBox;
    report.toTrash = options.trash;
    if (taken && options.deleteStep == DeleteStep::Confirm) {
      const Progress deleting =
          deletionProgress(host, program, showProgress, countDeleted(decisions));
      report.deletion = deleteDecided(host, program, files, decisions, way);
    }
    const std::string text = jsonReport(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    flushOutput();
  } else if (options.null) {
    std::vector<std::string> paths;
    if (!ownLists) {
      paths = windowDeletePaths(host, program);
    } else {
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (decisions[i].deleted) paths.push_back(files[i].folder + files[i].name);
      }
    }
    printNullEnded(paths);
  } else if (ownLists && taken) {
    printDecidedLists(host, program, files, decisions, options.paths);
  } else {
    printLists(host, program, options.paths);
  }
  int status = kExitDone;
  if (!taken) {
    std::fprintf(stderr, "quillmark-cli: %s was not taken: %s\n", escapedLine(options.path).c_str(),
                 escapedLine(session.lastBox).c_str());
    status = kExitFailed;
  } else if (ownLists) {
    if (options.deleteStep == DeleteStep::Confirm) {
      if (!options.json) {
        const Progress deleting =
            deletionProgress(host, program, showProgress, countDeleted(decisions));
        deleteDecided(host, program, files, decisions, way);
      }
      if (reportFilesLeft(host, program) > 0) status = kExitFilesLeft;
    }
  } else if (options.deleteStep != DeleteStep::None) {
    if (host.enabled(program, QM_UNIT_BUTTON_DELETE) == 0) {
      if (!options.null) std::printf("delete button disabled\n");
    } else {
      if (options.deleteStep == DeleteStep::Confirm) {
        const uint32_t items = host.itemCount(program, QM_UNIT_LIST_DELETE);
        const Progress deleting =
            deletionProgress(host, program, showProgress, items > 0 ? items - 1 : 0);
        host.activate(program, QM_UNIT_BUTTON_DELETE);
        host.waitThreads(program);
      } else {
        host.activate(program, QM_UNIT_BUTTON_DELETE);
        host.waitThreads(program);
      }
      if (!options.null) printLists(host, program, options.paths);
      if (reportFilesLeft(host, program) > 0) status = kExitFilesLeft;
    }
  }
  host.end(program);
  return status;
}

// `status`, unless standard output could not be written.
int afterOutput(int status) {
  flushOutput();
  if (outputError != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "quillmark-cli: the output could not be written: %s\n",
                 std::strerror(outputError != 0 ? outputError : EIO));
    return kExitFailed;
  }
  return status;
}

}  // namespace
}  // namespace qm::cli

int main(int argc, char** argv) {
  qm::platform::restrictLibrarySearchToSystem();
  qm::platform::endUncaughtOutOfMemoryWithMessage("quillmark-cli");
  // UTF-8 on Windows, whatever the console's code page.
  const std::vector<std::string> given = qm::platform::programArguments(argc, argv);
  const std::vector<std::string_view> args(given.begin(), given.end());
  const auto options = qm::cli::parseCliOptions(args);
  if (!options) {
    std::fprintf(stderr, "%s\n", qm::cli::kUsage.data());
    return qm::cli::kExitWrongCommandLine;
  }
  switch (options->action) {
    case qm::cli::Action::Help:
      std::printf("%s\n%s\n", qm::cli::kUsage.data(), qm::cli::kHelp.data());
      return qm::cli::afterOutput(qm::cli::kExitDone);
    case qm::cli::Action::Version:
      std::printf("quillmark-cli %s\n", QM_VERSION);
      return qm::cli::afterOutput(qm::cli::kExitDone);
    case qm::cli::Action::Run: break;
  }
  return qm::cli::afterOutput(qm::cli::run(*options));
}
