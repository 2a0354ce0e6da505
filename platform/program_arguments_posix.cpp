/*
 * Copies the arguments from `argv`, or splits them out of /proc/self/cmdline.
 */
#include "platform/program_arguments.h"

#include <fstream>
#include <iterator>

namespace qm::platform {

std::vector<std::string> programArguments(int argc, char** argv) {
  // With `argc` 0, `argv + 1` would lie past the end of the range.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::vector<std::string> ownArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  // NUL-terminated arguments, the program's name first.
  for (std::size_t start = 0, end; start < all.size(); start = end + 1) {
    end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    // For "tool\0-v\0" the piece at 0 is skipped, "-v" at 5 is kept, and 8 ends the loop.
    if (start > 0) arguments.push_back(all.substr(start, end - start));
  }
  return arguments;
}

}  // namespace qm::platform
