// The payload body's scrambling, which is its own inverse: the same call
// scrambles a plain payload and unscrambles a stored one.
#pragma once

#include <cstddef>
#include <span>

namespace qm::payload {

// Combines every body byte of `payload` (offset 12 on) with its key byte; the
// header, key included, stays as it is. A payload shorter than its header is
// left alone.
void scramble(std::span<std::byte> payload);

}  // namespace qm::payload
