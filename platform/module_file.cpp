#include "platform/module_file.h"

#include <charconv>

namespace qm::platform {
namespace {

constexpr std::string_view kScratchPrefix = ".qm-unpack-";

}  // namespace

std::string scratchFileName(std::uint64_t process, unsigned serial) {
  return std::string(kScratchPrefix) + std::to_string(process) + "-" + std::to_string(serial);
}

// ".qm-unpack-<pid>-<n>"
std::optional<std::uint64_t> scratchFileOwner(std::string_view name) {
  if (!name.starts_with(kScratchPrefix)) return std::nullopt;
  name.remove_prefix(kScratchPrefix.size());
  std::uint64_t process = 0;
  const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), process);
  // A dash must follow the number: ".qm-unpack-12-0" gives 12, ".qm-unpack-12" nothing. The end is
  // compared before it is read, and what follows the dash is not checked.
  if (failure != std::errc() || process == 0 || end == name.data() + name.size() || *end != '-') {
    return std::nullopt;
  }
  return process;
}

}  // namespace qm::platform
