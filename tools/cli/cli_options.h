// The command line of quillmark-cli:
//   quillmark-cli [--delete | --delete-cancel] [--paths] PATH
//   quillmark-cli --help | --version
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::cli {

enum class DeleteStep { None, Confirm, Cancel };
enum class Action { Run, Help, Version };

struct CliOptions {
  Action action = Action::Run;
  DeleteStep deleteStep = DeleteStep::None;
  bool paths = false;
  std::string path;
};

// Exit statuses.
inline constexpr int kExitDone = 0;  // everything asked was done
// The runtime could not be loaded or started, memory ran out, PATH was
// refused or could not be read, or the output could not be written.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitWrongCommandLine = 2;
inline constexpr int kExitFilesLeft = 3;  // a deletion ran and left files

inline constexpr std::string_view kUsage =
    "usage: quillmark-cli [--delete | --delete-cancel] [--paths] PATH";

// What --help prints after the usage line.
inline constexpr std::string_view kHelp =
    R"(       quillmark-cli --help | --version

Runs Quillmark without a window: takes PATH as if it were dropped onto the
source list and prints the three lists.

  --delete         then presses the delete button and answers the
                   confirmation with OK: the files of the delete list are
                   deleted (with nothing to delete, the button stays
                   disabled and "delete button disabled" is printed)
  --delete-cancel  then presses the delete button and answers the
                   confirmation with Cancel: nothing is deleted
  --paths          prints each file with its folder instead of its bare name
  --help           prints this text
  --version        prints the version

The lists:
  source  every file under PATH, then the total size
  keep    the file kept of each group of versions, then the size kept
  delete  every other file: the older versions, then the size to delete
Only a folder whose path ends in "History" is taken.

Output: each list starts with a line "== source ==", "== keep ==" or
"== delete ==", followed by one line per item. A message box shows as
"[title] text", one such line for each line of its text. Texts are UTF-8,
one item per line, always: in a name, a backslash prints as \\, a newline as
\n, a carriage return as \r, a tab as \t and any other control byte as \xNN
(two hexadecimal digits).

Exit status:
  0  everything asked was done: the lists were printed, and with --delete the
     files of the delete list deleted (or nothing was to be deleted, or the
     deletion was cancelled)
  1  PATH was refused or could not be read, the output could not be written,
     the runtime cannot be loaded or started, or memory ran out (one line on
     stderr says why)
  2  the command line is wrong
  3  the deletion ran but left files; each is named on stderr with why)";

// Nothing when the command line is wrong. --help and --version stand alone.
std::optional<CliOptions> parseCliOptions(std::span<const std::string_view> args);

}  // namespace qm::cli
