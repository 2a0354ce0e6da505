// A tool's command-line arguments, in the form every path has inside the
// program: the bytes as given on POSIX, UTF-8 on Windows (read from the wide
// command line; main's argv there is in the ANSI code page, which cannot
// hold every file name).
#pragma once

#include <string>
#include <vector>

namespace qm::platform {

// The arguments after the program's name.
std::vector<std::string> programArguments(int argc, char** argv);

// The same, for code that has no argv of its own (a module the program
// loaded): from the process (/proc/self/cmdline, the wide command line).
std::vector<std::string> ownArguments();

}  // namespace qm::platform
