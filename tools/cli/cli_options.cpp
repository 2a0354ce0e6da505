#include "tools/cli/cli_options.h"

#include <charconv>

namespace qm::cli {

std::optional<CliOptions> parseCliOptions(std::span<const std::string_view> args) {
  CliOptions options;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    options.action = args[0] == "--help" ? Action::Help : Action::Version;
    return options;
  }
  bool deleteGiven = false;
  bool pathGiven = false;
  bool optionsEnded = false;
  bool keepGiven = false;
  std::optional<std::string_view> value;  // the option whose value comes next
  for (std::string_view arg : args) {
    if (value) {
      KeepRules& rules = options.keepRules ? *options.keepRules : options.keepRules.emplace();
      if (*value == "--keep") {
        const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), rules.keep);
        if (error != std::errc() || end != arg.data() + arg.size() || rules.keep < 1) {
          return std::nullopt;
        }
      } else {
        rules.keepWithinSeconds = parseDuration(arg);
        if (!rules.keepWithinSeconds) return std::nullopt;
      }
      value.reset();
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--delete" || arg == "--delete-cancel")) {
      if (deleteGiven) return std::nullopt;
      deleteGiven = true;
      options.deleteStep = arg == "--delete" ? DeleteStep::Confirm : DeleteStep::Cancel;
    } else if (!optionsEnded && arg == "--paths") {
      if (options.paths) return std::nullopt;
      options.paths = true;
    } else if (!optionsEnded && arg == "--null") {
      if (options.null) return std::nullopt;
      options.null = true;
    } else if (!optionsEnded && arg == "--trash") {
      if (options.trash) return std::nullopt;
      options.trash = true;
    } else if (!optionsEnded && arg == "--json") {
      if (options.json) return std::nullopt;
      options.json = true;
    } else if (!optionsEnded && arg == "--keep") {
      if (keepGiven) return std::nullopt;
      keepGiven = true;
      value = arg;
    } else if (!optionsEnded && arg == "--keep-within") {
      if (options.keepRules && options.keepRules->keepWithinSeconds) return std::nullopt;
      value = arg;
    } else if (!optionsEnded && arg.starts_with("-") && arg != "-") {
      return std::nullopt;
    } else {
      if (pathGiven || arg.empty()) return std::nullopt;
      pathGiven = true;
      options.path = std::string(arg);
    }
  }
  if (!pathGiven || value || options.paths + options.null + options.json > 1 ||
      (options.trash && options.deleteStep == DeleteStep::None)) {
    return std::nullopt;
  }
  return options;
}

}  // namespace qm::cli
