/*
 * Installs a terminate handler that turns an uncaught std::bad_alloc into a short message and exit
 * status 1. Everything else goes on to the handler that was there before.
 */
#include "platform/out_of_memory.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "platform/process_end.h"
#include "platform/standard_error.h"

namespace qm::platform {
namespace {

const char* programName = "";
std::terminate_handler previousHandler = nullptr;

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
    writeToStandardError(programName);
    writeToStandardError(": Insufficient memory!\n");
    endProcessNow(1);
  }
  // Should the earlier handler return, the abort below still ends the process.
  if (previousHandler != nullptr) previousHandler();
  std::abort();
}

}  // namespace

void endUncaughtOutOfMemoryWithMessage(const char* program) {
  programName = program;
  const std::terminate_handler previous = std::set_terminate(endProcess);
  // A second call gets endProcess itself back; storing it would make the handler call itself
  // without end.
  if (previous != endProcess) previousHandler = previous;
}

}  // namespace qm::platform
