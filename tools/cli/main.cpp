// quillmark-cli: runs Quillmark's program image without a display. It drops
// PATH onto the source list, waits for the worker, prints the three lists
// and, with --delete or --delete-cancel, presses the delete button. Its exit
// status tells whether everything asked was done (cli_options.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/definition/program_ids.h"
#include "platform/dynamic_library.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/kernel_module.h"
#include "tools/cli/output_format.h"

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
  HostText(const HostInterface& host, char* text) : host_(host), text_(text) {}
  ~HostText() {
    if (text_ != nullptr) host_.free(text_);
  }
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  std::string_view view() const { return text_ != nullptr ? text_ : ""; }

 private:
  const HostInterface& host_;
  char* text_;
};

struct Session {
  const HostInterface& host;
  DeleteStep deleteStep = DeleteStep::None;
  qm_host* run = nullptr;  // set once the run has started, before any box
  std::string lastBox;     // the text of the last box shown, as shown
};

// Every box is printed as it is shown, in the desktop's language, one line
// for each line of its text, and answered OK, but the deletion's question
// under --delete-cancel.
int answerBox(void* context, const char* title, const char* text, int buttons) {
  auto& session = *static_cast<Session*>(context);
  auto shown = [&session](const char* programText) {
    if (session.run == nullptr) return std::string(programText);
    return std::string(HostText(session.host, session.host.shownText(session.run, programText)).view());
  };
  const std::string heading = escapedLine(shown(title));
  session.lastBox = shown(text);
  std::string_view rest = session.lastBox;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::printf("[%s] %s\n", heading.c_str(), escapedLine(rest.substr(0, end)).c_str());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  flushOutput();
  if (buttons == QM_HOST_BUTTONS_OK_CANCEL && session.deleteStep == DeleteStep::Cancel) {
    return QM_ANSWER_CANCEL;
  }
  return QM_ANSWER_OK;
}

// A list of a million items goes out in blocks of lines, not a call a line.
void printList(const HostInterface& host, qm_host* run, const char* header, uint32_t list,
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

void printLists(const HostInterface& host, qm_host* run, bool paths) {
  printList(host, run, "source", QM_UNIT_LIST_SOURCE, paths);
  printList(host, run, "keep", QM_UNIT_LIST_KEEP, paths);
  printList(host, run, "delete", QM_UNIT_LIST_DELETE, paths);
  flushOutput();
}

// Why each file a deletion left was left.
const char* leftBecause(int32_t outcome) {
  switch (outcome) {
    case QM_DELETE_CHANGED:
      return "changed since it was listed";
    case QM_DELETE_KEPT_CHANGED:
      return "its newest version changed";
    case QM_DELETE_FOLDER_MOVED:
      return "the folder is no longer where it was dropped";
    default:
      return "it is not a listed file";
  }
}

// Names each file the deletion left on stderr; how many there were.
int reportFilesLeft(const HostInterface& host, qm_host* run) {
  int left = 0;
  for (;; ++left) {
    int32_t outcome = QM_DELETE_FAILED;
    char* causeText = nullptr;
    char* pathText = host.leftFile(run, static_cast<uint32_t>(left), &outcome, &causeText);
    if (pathText == nullptr) break;
    const HostText path(host, pathText);
    const HostText cause(host, causeText);
    const std::string why = outcome == QM_DELETE_FAILED ? std::string(cause.view()) : leftBecause(outcome);
    std::fprintf(stderr, "quillmark-cli: not deleted: %s: %s\n", escapedLine(path.view()).c_str(),
                 escapedLine(why).c_str());
  }
  return left;
}

int run(const CliOptions& options) {
  auto kernel = KernelModule::load();
  if (!kernel) {
    std::fprintf(stderr, "quillmark-cli: %s\n", kernel.error().message.c_str());
    return kExitFailed;
  }
  const HostInterface& host = (*kernel)->host();
  Session session{host, options.deleteStep, nullptr, {}};
  const qm_host_callbacks callbacks{&session, answerBox, nullptr};
  char error[512] = {};
  qm_host* program =
      host.start(reinterpret_cast<uintptr_t>(__start_qm_image), &callbacks, error, sizeof error);
  if (program == nullptr) {
    std::fprintf(stderr, "quillmark-cli: %s\n", error);
    return kExitFailed;
  }
  session.run = program;
  host.drop(program, QM_UNIT_LIST_SOURCE, options.path.c_str());
  host.waitThreads(program);
  printLists(host, program, options.paths);
  int status = kExitDone;
  // A taken folder always ends with the keep list's read-out; a refused one
  // leaves the lists as they were: empty.
  if (host.itemCount(program, QM_UNIT_LIST_KEEP) == 0) {
    std::fprintf(stderr, "quillmark-cli: %s was not taken: %s\n", escapedLine(options.path).c_str(),
                 escapedLine(session.lastBox).c_str());
    status = kExitFailed;
  } else if (options.deleteStep != DeleteStep::None) {
    if (host.enabled(program, QM_UNIT_BUTTON_DELETE) == 0) {
      std::printf("delete button disabled\n");
    } else {
      host.activate(program, QM_UNIT_BUTTON_DELETE);
      host.waitThreads(program);
      printLists(host, program, options.paths);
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
  qm::restrictLibrarySearchToSystem();
  qm::endUncaughtOutOfMemoryWithMessage("quillmark-cli");
  // UTF-8 on Windows, whatever the console's code page.
  const std::vector<std::string> given = qm::programArguments(argc, argv);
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
    case qm::cli::Action::Run:
      break;
  }
  return qm::cli::afterOutput(qm::cli::run(*options));
}
