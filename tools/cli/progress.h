// Progress on standard error while quillmark-cli waits for the program: one
// line, written over in place a few times a second, and ended when the wait
// ends. Only when standard error is a terminal; silent otherwise, so that
// scripts and logs get exactly the tool's own lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "base/mutex.h"

namespace qm::cli {

bool standardErrorIsTerminal();

class Progress {
 public:
  // Shows `line()` until destroyed; `line` is called on a thread of the
  // progress's own. Nothing at all when `shown` is false.
  Progress(bool shown, std::function<std::string()> line);
  // Shows the last line and ends it.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  void show() REQUIRES(mutex_);

  const std::function<std::string()> line_;
  Mutex mutex_;
  ConditionVariable changed_;
  bool ended_ GUARDED_BY(mutex_) = false;
  std::size_t shownLength_ GUARDED_BY(mutex_) = 0;
  std::thread thread_;
};

}  // namespace qm::cli
