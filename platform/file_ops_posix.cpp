/*
 * Both queries go through one lstat helper, which takes a failed lstat, whatever the cause, for no
 * file; deletion is a single unlink whose errno decides the outcome.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qm::platform {
namespace {

DeleteResult failure(int error) {
  // Also the result when a parent folder is missing; a parent that is a plain file gives ENOTDIR,
  // hence Failed.
  if (error == ENOENT) return {DeleteOutcome::Gone, {}};
  return {DeleteOutcome::Failed, std::system_category().message(error)};
}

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

}  // namespace qm::platform
