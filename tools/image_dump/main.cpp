/*
 * Passes the arguments after the program's name to runDumpCommand and returns its result as the
 * exit status.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/out_of_memory.h"
#include "tools/image_dump/dump_command.h"

int main(int argc, char** argv) {
  qm::endUncaughtOutOfMemoryWithMessage("quillmark-image");
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return qm::runDumpCommand(arguments, std::cout, std::cerr);
}
