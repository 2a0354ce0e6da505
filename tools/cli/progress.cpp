/*
 * A worker thread redraws one stderr line until the destructor stops it, joins it and draws the
 * final state itself.
 */
#include "tools/cli/progress.h"

#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qm::cli {

bool standardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

Progress::Progress(bool shown, std::function<std::string()> line) : line_(std::move(line)) {
  if (!shown) return;
  thread_ = std::thread([this] {
    MutexLock lock(mutex_);
    while (!ended_) {
      show();
      // The wait gives up the mutex, so the destructor can set ended_ and cut the pause short.
      changed_.waitFor(mutex_, std::chrono::milliseconds(200));
    }
  });
}

Progress::~Progress() {
  if (!thread_.joinable()) return;
  {
    MutexLock lock(mutex_);
    ended_ = true;
  }
  changed_.notifyAll();
  thread_.join();
  MutexLock lock(mutex_);
  // Runs line_ on the destroying thread, so whatever it captures must still be alive here.
  show();
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void Progress::show() {
  // Back to the line's start, the text, and blanks over what is left of a
  // longer text shown before.
  std::string text = line_();
  const std::size_t length = text.size();
  // After 12 bytes, a 9-byte text gets 3 blanks.
  if (length < shownLength_) text.append(shownLength_ - length, ' ');
  shownLength_ = length;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
}

}  // namespace qm::cli
