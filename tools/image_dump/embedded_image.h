// What the executable readers (ELF, PE) share: the image section they look
// for, what they return, and the one way they read parts of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/byte_reader.h"
#include "image/program_image.h"
#include "platform/input_file.h"
#include "base/result.h"

namespace qm {

inline constexpr char kImageSectionName[] = "qm_image";

// No program image is larger (the kernel refuses larger ones), and no table
// an executable of ours needs is either: a file that claims more is refused
// before anything of that size is read.
inline constexpr uint64_t kLargestImageBytes = uint64_t{64} << 20;

struct EmbeddedImage {
  std::vector<std::byte> block;
  uint64_t at = 0;  // where the block lies in the file
  FieldWidth width = kNativeFieldWidth;
};

// Parts of the file, each read only after its place was checked against the
// file's length; the messages are those of a ByteReader over the whole file.
class FilePieces {
 public:
  FilePieces(platform::InputFile& file, uint64_t length) : file_(file), length_(length) {}

  uint64_t length() const { return length_; }

  Result<std::vector<std::byte>> read(uint64_t offset, uint64_t size, std::string_view what) const {
    if (offset > length_ || size > length_ - offset) return pastEnd(what, offset);
    if (size > kLargestImageBytes) {
      return Error{std::string(what) + " at " + hex(offset) + " is larger than " +
                   hex(kLargestImageBytes) + " bytes"};
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    if (!file_.readAt(offset, bytes))
      return Error{std::string(what) + " at " + hex(offset) + " cannot be read"};
    return bytes;
  }

  Error pastEnd(std::string_view what, uint64_t offset) const {
    return Error{std::string(what) + " at " + hex(offset) + " runs past the file (" + hex(length_) +
                 ")"};
  }

 private:
  platform::InputFile& file_;
  uint64_t length_;
};

}  // namespace qm
