// The text that `quillmark-image` prints for an image: stable, one fact per
// line, so that two dumps can be compared with diff.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "image/program_image.h"
#include "base/result.h"

namespace qm {

struct DumpOptions {
  bool listFixups = false;  // every address fix-up and ID field, not just counts
  bool constItems = false;  // the const section's items
};

// Reads the whole image, window definition included, before writing a line:
// a bad image gives its one error and no partial dump.
Result<std::string> dumpImage(std::span<const std::byte> block, FieldWidth width,
                              const DumpOptions& options);

}  // namespace qm
