// The command line of quillmark-cli:
//   quillmark-cli [--delete | --delete-cancel] [--paths] PATH
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::cli {

enum class DeleteStep { None, Confirm, Cancel };

struct CliOptions {
  DeleteStep deleteStep = DeleteStep::None;
  bool paths = false;
  std::string path;
};

inline constexpr std::string_view kUsage =
    "usage: quillmark-cli [--delete | --delete-cancel] [--paths] PATH";

// None when the command line is wrong.
std::optional<CliOptions> parseCliOptions(std::span<const std::string_view> args);

}  // namespace qm::cli
