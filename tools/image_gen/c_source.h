// The generated C source that carries the program image into the executable.
//
// The image is one packed struct in the section "qm_image": the image
// writer's bytes, split into byte runs around the routine cells, which are
// initialised with the routines' addresses so that the ordinary linker fills
// them. `qm_app_code` points at the code section's data, so the routines find
// their cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::image_gen {

struct RoutinePlace {
  uint32_t imageOffset;
  std::string symbol;
};

// REQUIRES: routines sorted by image offset, each a pointer-sized field inside
// `image`, none overlapping.
std::string imageCSource(const std::vector<uint8_t>& image, const std::vector<RoutinePlace>& routines,
                         uint32_t codeDataOffset);

}  // namespace qm::image_gen
