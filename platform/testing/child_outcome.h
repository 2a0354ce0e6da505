// For tests: runs a piece of a test in a forked child (to change what only a
// whole process can change: its user, its mounts) and hands back the text the
// piece returned.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace qm::platform::testing {

// The text `body` returned in the child, or nothing when no child could be
// started. Nothing may unwind into the test framework's frames in the child:
// an exception becomes a text of its own.
inline std::optional<std::string> outcomeInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string outcome;
    try {
      outcome = body();
    } catch (...) {
      outcome = "(the test body threw)";
    }
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], outcome.data(), outcome.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string outcome;
  char buffer[512];
  for (ssize_t count; (count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    outcome.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeFds[0]);
  if (child < 0) return std::nullopt;
  ::waitpid(child, nullptr, 0);
  return outcome;
}

}  // namespace qm::platform::testing
