#include "platform/message_box.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace qm::platform {
namespace {

constexpr const char* kTitle = "Error";

bool nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Tries the absolute entries in order. For "/usr/bin::bin:/opt" it looks in /usr/bin and /opt,
// skipping the empty and the relative entry. An empty search path counts as one empty entry and
// finds nothing.
std::optional<std::string> findExecutable(std::string_view tool, std::string_view searchPath) {
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    const std::string_view directory = searchPath.substr(start, end - start);
    // An empty entry would mean the current folder: not a place to run tools from.
    if (!directory.empty() && directory.front() == '/') {
      std::string candidate = std::string(directory) + "/" + std::string(tool);
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

DialogEnvironment DialogEnvironment::fromProcess() {
  const char* path = std::getenv("PATH");
  // A variable that is set but empty counts as no display.
  return {nonEmptyVariable("DISPLAY") || nonEmptyVariable("WAYLAND_DISPLAY"),
          path != nullptr ? path : ""};
}

std::optional<std::vector<std::string>> errorDialogCommand(const std::string& message,
                                                           const DialogEnvironment& environment) {
  if (!environment.displayAvailable) return std::nullopt;
  if (auto zenity = findExecutable("zenity", environment.searchPath)) {
    return std::vector<std::string>{*zenity, "--error", "--no-markup", "--title",
                                    kTitle,  "--text",  message};
  }
  if (auto kdialog = findExecutable("kdialog", environment.searchPath)) {
    return std::vector<std::string>{*kdialog, "--title", kTitle, "--error", message};
  }
  if (auto xmessage = findExecutable("xmessage", environment.searchPath)) {
    return std::vector<std::string>{*xmessage,  "-center", "-title", kTitle,
                                    "-buttons", "OK",      message};
  }
  return std::nullopt;
}

void showWarningMessage(const std::string& message, const DialogEnvironment&) {
  std::fprintf(stderr, "Warning: %s\n", message.c_str());
  std::fflush(stderr);
}

void showErrorMessage(const std::string& message, const DialogEnvironment& environment) {
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  std::fflush(stderr);
  const auto command = errorDialogCommand(message, environment);
  if (!command) return;
  std::vector<char*> arguments;
  for (const std::string& argument : *command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace qm::platform
