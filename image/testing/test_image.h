// A small complete image for the library's tests, and helpers that damage
// one field of a written block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/program_image.h"
#include "image/window_definition.h"

namespace qm::testing {

// Identifiers of the sample window and its units.
inline constexpr uint32_t kSampleWindow = 0x52000100;
inline constexpr uint32_t kSampleWindowUnit = 0x06000100;
inline constexpr uint32_t kSampleMenu = 0x26000110;
inline constexpr uint32_t kSampleMenuItem = 0x26000111;
inline constexpr uint32_t kSampleList = 0x16000120;

// Const texts of the sample image.
inline constexpr uint32_t kSampleDllName = 0x01;       // "user32"
inline constexpr uint32_t kSampleFunctionName = 0x08;  // "PeekMessageA"
inline constexpr uint32_t kSampleEntry = 0x10;         // entry routine cell's code offset

// A window with one event, a hidden menu with one item and a list box.
WindowDefinition sampleWindowDefinition();
// All six sections, two DLL commands, two libraries, fix-ups of every kind,
// four ID groups; padded to 0x1000 bytes.
ImageContents sampleContents(FieldWidth width = kNativeFieldWidth);

uint32_t getU32(const std::vector<std::byte>& bytes, uint64_t offset);
void putU32(std::vector<std::byte>& bytes, uint64_t offset, uint32_t value);
uint64_t getField(const std::vector<std::byte>& bytes, uint64_t offset, FieldWidth width);
void putField(std::vector<std::byte>& bytes, uint64_t offset, uint64_t value, FieldWidth width);

}  // namespace qm::testing
