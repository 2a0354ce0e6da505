// For tests: runs a piece of a test in a child process that has a small file
// system of its own (tmpfs) mounted at a folder, invisible to every other
// process. Needs root and mount namespaces; the caller skips otherwise.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/testing/child_outcome.h"

namespace qm::platform::testing {

// The text `body` returned in the child, or nothing when the file system
// could not be mounted there. `options` are tmpfs's ("size=64k,mode=0700"),
// `flags` the mount's (MS_NOEXEC).
inline std::optional<std::string> withPrivateFileSystem(const std::string& folder,
                                                        const std::string& options,
                                                        const std::function<std::string()>& body,
                                                        unsigned long flags = 0) {
  if (::geteuid() != 0) return std::nullopt;
  const auto outcome = outcomeInChild([&] {
    // A leading NUL tells the parent that nothing was mounted.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("quillmark-test", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      return std::string(1, '\0');
    }
    return body();
  });
  if (!outcome || (!outcome->empty() && outcome->front() == '\0')) return std::nullopt;
  return outcome;
}

}  // namespace qm::platform::testing
