#include "platform/self_path.h"

#include <unistd.h>

#include <vector>

namespace qm::platform {

std::optional<std::string> selfExecutablePath() {
  // readlink does not say whether it truncated: grow until the link fits.
  for (std::size_t capacity = 256; capacity <= (std::size_t{1} << 20); capacity *= 2) {
    std::vector<char> buffer(capacity);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
  }
  return std::nullopt;
}

}  // namespace qm::platform
