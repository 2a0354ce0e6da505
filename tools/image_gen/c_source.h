// The generated C source that carries the program image into the executable.
//
// The image is one packed struct in the section "qm_image": the image
// writer's bytes, split into byte runs around the routine cells, which are
// initialised with the routines' addresses so that the ordinary linker fills
// them. The source includes runtime/runtime_abi.h, so the compiler checks
// every routine against `qm_routine` and the target's cell width against the
// one the image was written for. `qm_app_code` points at the code section's
// data, so the routines find their cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/program_image.h"
#include "base/result.h"

namespace qm::image_gen {

struct RoutinePlace {
  uint32_t imageOffset;
  std::string symbol;
};

// Fails unless the routines are sorted by image offset, each a field of
// `cellWidth` bytes inside `image`, none overlapping.
Result<std::string> imageCSource(const std::vector<uint8_t>& image,
                                 const std::vector<RoutinePlace>& routines, uint32_t codeDataOffset,
                                 FieldWidth cellWidth);

}  // namespace qm::image_gen
