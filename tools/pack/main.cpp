/*
 * Parses the arguments and runs the command, exiting with 2 for a bad command line and 1 for a
 * failed command.
 */
#include <iostream>

#include "platform/out_of_memory.h"
#include "tools/pack/pack_command.h"

int main(int argc, char** argv) {
  // Comes first, so it also covers the argument copies.
  qm::endUncaughtOutOfMemoryWithMessage("quillmark-pack");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto command = qm::pack::parseCommandLine(arguments);
  if (!command) {
    std::cerr << "quillmark-pack: " << command.error().message << "\n";
    return 2;
  }
  const qm::Status status = qm::pack::run(*command, std::cout);
  if (!status) {
    std::cerr << "quillmark-pack: " << status.error().message << "\n";
    return 1;
  }
  return 0;
}
