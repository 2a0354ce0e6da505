// quillmark-cli: runs Quillmark's program image without a display. It drops
// PATH onto the source list, waits for the worker, prints the three lists
// and, with --delete or --delete-cancel, presses the delete button.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/definition/program_ids.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/kernel_module.h"
#include "tools/cli/output_format.h"

extern "C" unsigned char __start_qm_image[];

namespace qm::cli {
namespace {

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
};

// Every box is printed as it is shown, in the desktop's language, and
// answered OK, but the deletion's question under --delete-cancel.
int answerBox(void* context, const char* title, const char* text, int buttons) {
  const auto& session = *static_cast<const Session*>(context);
  auto shown = [&session](const char* programText) {
    if (session.run == nullptr) return std::string(programText);
    return std::string(HostText(session.host, session.host.shownText(session.run, programText)).view());
  };
  std::printf("[%s] %s\n", escapedLine(shown(title)).c_str(), escapedLine(shown(text)).c_str());
  std::fflush(stdout);
  if (buttons == QM_HOST_BUTTONS_OK_CANCEL && session.deleteStep == DeleteStep::Cancel) {
    return QM_ANSWER_CANCEL;
  }
  return QM_ANSWER_OK;
}

void printList(const HostInterface& host, qm_host* run, const char* header, uint32_t list,
               bool paths) {
  std::printf("== %s ==\n", header);
  const uint32_t count = host.itemCount(run, list);
  std::string line;
  for (uint32_t index = 0; index < count; ++index) {
    const HostText text(host, host.itemShownText(run, list, index));
    line.clear();
    if (paths) line += HostText(host, host.itemData(run, list, index)).view();
    line += text.view();
    if (!printsAsItIs(line)) line = escapedLine(line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

void printLists(const HostInterface& host, qm_host* run, bool paths) {
  printList(host, run, "source", QM_UNIT_LIST_SOURCE, paths);
  printList(host, run, "keep", QM_UNIT_LIST_KEEP, paths);
  printList(host, run, "delete", QM_UNIT_LIST_DELETE, paths);
  std::fflush(stdout);
}

int run(const CliOptions& options) {
  auto kernel = KernelModule::load();
  if (!kernel) {
    std::fprintf(stderr, "quillmark-cli: %s\n", kernel.error().message.c_str());
    return kExitCannotRun;
  }
  const HostInterface& host = (*kernel)->host();
  Session session{host, options.deleteStep};
  const qm_host_callbacks callbacks{&session, answerBox, nullptr};
  char error[512] = {};
  qm_host* program =
      host.start(reinterpret_cast<uintptr_t>(__start_qm_image), &callbacks, error, sizeof error);
  if (program == nullptr) {
    std::fprintf(stderr, "quillmark-cli: %s\n", error);
    return kExitCannotRun;
  }
  session.run = program;
  host.drop(program, QM_UNIT_LIST_SOURCE, options.path.c_str());
  host.waitThreads(program);
  printLists(host, program, options.paths);
  if (options.deleteStep != DeleteStep::None) {
    if (host.enabled(program, QM_UNIT_BUTTON_DELETE) == 0) {
      std::printf("delete button disabled\n");
    } else {
      host.activate(program, QM_UNIT_BUTTON_DELETE);
      host.waitThreads(program);
      printLists(host, program, options.paths);
    }
  }
  std::fflush(stdout);
  host.end(program);
  return kExitDone;
}

}  // namespace
}  // namespace qm::cli

int main(int argc, char** argv) {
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
      return qm::cli::kExitDone;
    case qm::cli::Action::Version:
      std::printf("quillmark-cli %s\n", QM_VERSION);
      return qm::cli::kExitDone;
    case qm::cli::Action::Run:
      break;
  }
  return qm::cli::run(*options);
}
