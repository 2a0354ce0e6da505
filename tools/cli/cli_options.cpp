/*
 * Turns the arguments into a CliOptions in one left-to-right pass, or gives nullopt at the first
 * one that does not fit; options may stand before or after the path.
 */
#include "tools/cli/cli_options.h"

namespace qm::cli {

std::optional<CliOptions> parseCliOptions(std::span<const std::string_view> args) {
  CliOptions options;
  // With "/x" after it, "--help" reaches the loop and is refused as an unknown option.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    options.action = args[0] == "--help" ? Action::Help : Action::Version;
    return options;
  }
  bool deleteGiven = false;
  bool pathGiven = false;
  bool optionsEnded = false;
  for (std::string_view arg : args) {
    // A second "--" is no longer an option and becomes the path.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--delete" || arg == "--delete-cancel")) {
      if (deleteGiven) return std::nullopt;
      deleteGiven = true;
      options.deleteStep = arg == "--delete" ? DeleteStep::Confirm : DeleteStep::Cancel;
    } else if (!optionsEnded && arg == "--paths") {
      if (options.paths) return std::nullopt;
      options.paths = true;
    } else if (!optionsEnded && arg.starts_with("-") && arg != "-") {
      return std::nullopt;
    } else {
      if (pathGiven || arg.empty()) return std::nullopt;
      pathGiven = true;
      options.path = std::string(arg);
    }
  }
  if (!pathGiven) return std::nullopt;
  return options;
}

}  // namespace qm::cli
