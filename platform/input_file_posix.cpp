/*
 * Reads a regular file at given offsets through a descriptor. openInputFile() opens first and then
 * checks the kind on that same descriptor, so the file checked is the file read. The reader takes
 * over the descriptor and closes it when destroyed.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "base/unique_fd.h"

namespace qm::platform {
namespace {

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(UniqueFd fd) : fd_(std::move(fd)) {}

  std::optional<std::uint64_t> length() override {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0 || status.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
  }

  bool readAt(std::uint64_t offset, std::span<std::byte> destination) override {
    while (!destination.empty()) {
      // Checked on each round, since the offset grows and off_t is signed: a larger value would
      // turn negative in the cast.
      if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
      const ssize_t count =
          ::pread(fd_.get(), destination.data(), destination.size(), static_cast<off_t>(offset));
      if (count < 0 && errno == EINTR) continue;
      // A count of 0 is the end of the file, reached with bytes still wanted. Shorter reads just
      // move the window on.
      if (count <= 0) return false;
      destination = destination.subspan(static_cast<std::size_t>(count));
      offset += static_cast<std::uint64_t>(count);
    }
    return true;
  }

 private:
  UniqueFd fd_;
};

}  // namespace

Result<std::unique_ptr<InputFile>> openInputFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return Error{std::strerror(errno)};
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Error{std::strerror(errno)};
  if (!S_ISREG(status.st_mode)) return Error{"not a regular file"};
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(std::move(fd)));
}

}  // namespace qm::platform
