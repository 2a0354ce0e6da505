/*
 * Turns the first argument, read as UTF-8, into an absolute path without trailing separators, or
 * gives nothing when it is missing or empty.
 */
#include "kernel/core/start_folder.h"

#include <filesystem>
#include <system_error>

namespace qm::kernel {

std::optional<std::string> startFolderOf(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return std::nullopt;
  const std::u8string given(arguments.front().begin(), arguments.front().end());
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(given), error);
  // A path that cannot be made absolute is used as given.
  if (error) full = std::filesystem::path(given);
  std::u8string text = full.u8string();
  const std::size_t rootLength = full.root_path().u8string().size();
  // Stops at the root: "/home/u/" becomes "/home/u", but "/" stays "/".
  while (text.size() > rootLength && (text.back() == u8'/' || text.back() == u8'\\'))
    text.pop_back();
  return std::string(text.begin(), text.end());
}

}  // namespace qm::kernel
