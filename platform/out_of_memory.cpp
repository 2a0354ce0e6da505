/*
 * Installs a terminate handler that turns an uncaught std::bad_alloc into a message and exit
 * status 1, and hands other endings to the handler that was set before it.
 */
#include "platform/out_of_memory.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace qm {
namespace {

const char* programName = "";
std::terminate_handler previousHandler = nullptr;

void writeAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t count = ::write(STDERR_FILENO, text, left);
    if (count <= 0) return;
    text += count;
    left -= static_cast<std::size_t>(count);
  }
}

bool currentExceptionIsOutOfMemory() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return false;
  try {
    std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Runs with memory exhausted: writes with no allocation and leaves at once.
[[noreturn]] void endProcess() {
  if (currentExceptionIsOutOfMemory()) {
    writeAll(programName);
    writeAll(": Insufficient memory!\n");
    // Runs no atexit handlers or static destructors, which might allocate again.
    std::_Exit(1);
  }
  if (previousHandler != nullptr) previousHandler();
  std::abort();
}

}  // namespace

void endUncaughtOutOfMemoryWithMessage(const char* program) {
  programName = program;
  const std::terminate_handler previous = std::set_terminate(endProcess);
  // On a second call the handler found is endProcess itself; storing it would make endProcess call
  // itself without end.
  if (previous != endProcess) previousHandler = previous;
}

}  // namespace qm
