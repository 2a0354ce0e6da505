#include <iostream>

#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "tools/pack/pack_command.h"

int main(int argc, char** argv) {
  qm::platform::endUncaughtOutOfMemoryWithMessage("quillmark-pack");
  const std::vector<std::string> arguments = qm::platform::programArguments(argc, argv);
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
