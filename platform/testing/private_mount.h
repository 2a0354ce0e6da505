// For tests: runs a piece of a test in a child process that has a small file
// system of its own (tmpfs) mounted at a folder, invisible to every other
// process. Needs root and mount namespaces; the caller skips otherwise.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace qm::platform::testing {

// The text `body` returned in the child, or nothing when the file system
// could not be mounted there. `options` are tmpfs's ("size=64k,mode=0700"),
// `flags` the mount's (MS_NOEXEC).
inline std::optional<std::string> withPrivateFileSystem(const std::string& folder,
                                                        const std::string& options,
                                                        const std::function<std::string()>& body,
                                                        unsigned long flags = 0) {
  if (::geteuid() != 0) return std::nullopt;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // A leading NUL tells the parent that nothing was mounted.
    std::string outcome(1, '\0');
    if (::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("quillmark-test", folder.c_str(), "tmpfs", flags, options.c_str()) == 0) {
      // Nothing may unwind into the test framework's frames in the child.
      try {
        outcome = body();
      } catch (...) {
        outcome = "(the test body threw)";
      }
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
  ::waitpid(child, nullptr, 0);
  if (child < 0 || (!outcome.empty() && outcome.front() == '\0')) return std::nullopt;
  return outcome;
}

}  // namespace qm::platform::testing
