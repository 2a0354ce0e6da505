// The command line of quillmark-cli:
//   quillmark-cli [--delete | --delete-cancel] [--trash] [--paths | --null | --json]
//                 [--keep N] [--keep-within DURATION] PATH
//   quillmark-cli --help | --version
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/cli/keep_rules.h"

namespace qm::cli {

// What follows the first print of the lists: None leaves the delete button alone, Confirm and
// Cancel press it and differ in the answer to its question.
enum class DeleteStep { None, Confirm, Cancel };
// Help and Version end main() before the kernel module is loaded; Run goes on to the path.
enum class Action { Run, Help, Version };

struct CliOptions {
  Action action = Action::Run;
  DeleteStep deleteStep = DeleteStep::None;
  bool paths = false;
  // Prints only the delete list's full paths, each ended by a NUL byte.
  bool null = false;
  // Prints one JSON document instead of the lists (tools/cli/json_report.h).
  bool json = false;
  // The deletion moves the files to the desktop's trash.
  bool trash = false;
  // Given when --keep or --keep-within is: the tool then decides what to
  // keep itself instead of taking the window's lists.
  std::optional<KeepRules> keepRules;
  // Kept as given, without a check that it exists or ends in "History"; an owned copy, so it does
  // not depend on the argument views.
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
    "usage: quillmark-cli [--delete | --delete-cancel] [--trash]\n"
    "                     [--paths | --null | --json]\n"
    "                     [--keep N] [--keep-within DURATION] PATH";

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
  --trash          with --delete: moves the files to the desktop's trash
                   instead of deleting them; a file the trash cannot take
                   stays, and is named on stderr
  --paths          prints each file with its folder instead of its bare name
  --null           prints only the delete list: each file's full path ended
                   by a NUL byte, nothing else, for xargs -0
  --json           prints one JSON document instead of the lists: every file
                   with its size, time, version, group and why it is kept or
                   deleted, the totals, what was left out and, after a
                   deletion, each file's outcome (see the man page)
  --keep N         keeps the N newest versions of each file (N from 1): a
                   file is deleted only when at least N versions of it are
                   provably newer; --keep 1 is the window's rule
  --keep-within DURATION
                   keeps, in addition, every version modified within
                   DURATION before the start (or later): a whole number and
                   m (minutes), h (hours), d (days) or w (weeks): 90m, 12h,
                   30d, 8w
  --help           prints this text
  --version        prints the version

The lists:
  source  every file under PATH, then the total size
  keep    the file kept of each group of versions, then the size kept
  delete  every other file: the older versions, then the size to delete
Only a folder whose path ends in "History" is taken. With --keep,
--keep-within, --json or --trash the keep and delete lists are the tool's
own and end without a size line, and --delete deletes that delete list
without a confirmation.

Examples:
  quillmark-cli ~/Work/History
  quillmark-cli --paths ~/Work/History
  quillmark-cli --delete ~/Work/History
  quillmark-cli --delete-cancel ~/Work/History
  quillmark-cli --delete --keep 3 --keep-within 30d ~/Work/History
  quillmark-cli --delete --trash --keep 2 ~/Work/History
  quillmark-cli --null --keep 2 ~/Work/History | xargs -0 ls -l
  quillmark-cli --json ~/Work/History | jq '.totals.delete_bytes'

From cron, every night at 03:30 (crontab -e):
  30 3 * * * quillmark-cli --delete --keep 3 --keep-within 30d "$HOME/Work/History"
From a systemd user timer: see the man page, quillmark-cli(1).

When stderr is a terminal, a line there shows the progress: the files found
while PATH is read, then "files deleted: i of N".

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
