/*
 * Passes the process arguments to the dump command and returns its status. The out-of-memory
 * ending is set up before main allocates, and the string views borrow from given, which must
 * outlive the call.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "tools/image_dump/dump_command.h"

int main(int argc, char** argv) {
  qm::platform::endUncaughtOutOfMemoryWithMessage("quillmark-image");
  const std::vector<std::string> given = qm::platform::programArguments(argc, argv);
  const std::vector<std::string_view> arguments(given.begin(), given.end());
  return qm::runDumpCommand(arguments, std::cout, std::cerr);
}
