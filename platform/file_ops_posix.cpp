#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/path_parts.h"
#include "base/unique_fd.h"

namespace qm::platform {
namespace {

DeleteResult failure(int error) {
  if (error == ENOENT) return {DeleteOutcome::Gone, {}};
  return {DeleteOutcome::Failed, std::system_category().message(error)};
}

DeleteResult refused(std::string why) { return {DeleteOutcome::Failed, std::move(why)}; }

bool nonDirectoryStatus(const std::string& path, struct stat& status) {
  return lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

bool fileExists(const std::string& path) {
  struct stat status;
  return nonDirectoryStatus(path, status);
}

std::int64_t fileSize(const std::string& path) {
  struct stat status;
  if (!nonDirectoryStatus(path, status)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

DeleteResult deleteFile(const std::string& path) {
  if (unlink(path.c_str()) == 0) return {DeleteOutcome::Done, {}};
  return failure(errno);
}

DeleteResult removeFileUnder(const std::string& folder, const std::string& relativePath) {
  const auto parts = pathParts(relativePath);
  for (const auto part : parts) {
    if (part.empty() || part == "." || part == "..") {
      return refused("the path \"" + relativePath + "\" is not a plain path inside the folder");
    }
  }
  // O_PATH: walking needs search permission only, not the right to read.
  UniqueFd directory(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return failure(errno);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name(parts[i]);
    UniqueFd below(
        openat(directory.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!below.valid()) return failure(errno);
    directory = std::move(below);
  }
  const std::string last(parts.back());
  if (unlinkat(directory.get(), last.c_str(), 0) == 0) return {DeleteOutcome::Done, {}};
  return failure(errno);
}

}  // namespace qm::platform
