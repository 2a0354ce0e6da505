/*
 * Replaces the offsets stored in a loaded image's code section with absolute addresses. The work
 * runs in passes: block and image are matched, the fix-up words are checked for kind, range and
 * overlap, each stored value is read and its address put in a list, the ID fields are
 * range-checked, and then the list is written. An early return from a check therefore leaves the
 * block as it was, and a new check belongs ahead of the final loop.
 */
#include "image/binder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/byte_reader.h"
#include "runtime/runtime_abi.h"

namespace qm {

namespace fmt = image_format;

namespace {

// One planned write: `bound` is the finished address that will replace the pointer-sized field at
// `codeOffset`.
struct Field {
  uint32_t codeOffset;
  uint32_t kind;
  uintptr_t bound;
};

Error atField(uint32_t codeOffset, const std::string& problem) {
  return Error{"address fix-up at code offset " + hex(codeOffset) + " " + problem};
}

}  // namespace

Status bindImage(std::span<std::byte> block, const ProgramImage& image,
                 const BindAddresses& addresses) {
  constexpr uint32_t kWidth = sizeof(uintptr_t);
  if (image.width() != kNativeFieldWidth) {
    return Error{"the image has " + std::to_string(bytesOf(image.width())) +
                 "-byte fix-up fields; this runtime binds " + std::to_string(kWidth) +
                 "-byte fields"};
  }
  // The positions used below come from `image` but the bytes from `block`. Only the sizes are
  // compared, so the caller must pass the very bytes that were parsed.
  if (block.size() != image.blockSize()) {
    return Error{"the block to bind (" + hex(block.size()) +
                 " bytes) is not the image that was read (" + hex(image.blockSize()) + " bytes)"};
  }
  // The loops below go through the code section's fix-ups alone, so one in another section would
  // otherwise stay unbound without notice.
  for (const Section& section : image.contents().sections) {
    if (section.name != fmt::kCodeName && !section.fixupWords.empty()) {
      return Error{"section `" + section.name +
                   "` carries address fix-ups; only the code section is bound"};
    }
  }

  const Section& code = image.codeSection();
  const uint64_t codeSize = code.data->size();
  std::byte* const codeData = block.data() + image.codeDataOffset();
  const uintptr_t constBase = reinterpret_cast<uintptr_t>(block.data() + image.constDataOffset());
  const uintptr_t codeBase = reinterpret_cast<uintptr_t>(codeData);
  const uint64_t constSize = image.constSection().data->size();
  const uint64_t varSize = image.varSection().memorySize;

  // This pass must come first: the later ones read kWidth bytes at each offset and cast the kind
  // without checking again.
  for (uint32_t word : code.fixupWords) {
    const uint32_t kind = fmt::fixupKind(word);
    const uint32_t offset = fmt::fixupCodeOffset(word);
    if (kind > static_cast<uint32_t>(fmt::FixupKind::kCode)) {
      return atField(offset, "has kind " + std::to_string(kind) + ", which is not bound");
    }
    if (uint64_t{offset} + kWidth > codeSize) {
      return atField(offset, "lies outside the code section (" + hex(codeSize) + " bytes)");
    }
  }
  // No two fields may share a byte, or binding one would corrupt the other.
  std::vector<uint32_t> offsets;
  for (uint32_t word : code.fixupWords) offsets.push_back(fmt::fixupCodeOffset(word));
  // Once sorted, comparing neighbours finds any overlap, and the unsigned difference cannot wrap.
  // A duplicate offset gives 0 and is refused as well.
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 1; i < offsets.size(); ++i) {
    if (offsets[i] - offsets[i - 1] < kWidth) {
      return Error{"address fix-ups at code offsets " + hex(offsets[i - 1]) + " and " +
                   hex(offsets[i]) + " overlap"};
    }
  }

  std::vector<Field> fields;
  fields.reserve(code.fixupWords.size());
  for (uint32_t word : code.fixupWords) {
    const uint32_t kind = fmt::fixupKind(word);
    const uint32_t offset = fmt::fixupCodeOffset(word);
    uintptr_t stored;
    // Copied with memcpy because a field may start at an offset that is not pointer-aligned.
    std::memcpy(&stored, codeData + offset, kWidth);
    Field field{offset, kind, 0};
    switch (static_cast<fmt::FixupKind>(kind)) {
      case fmt::FixupKind::kSlot:
        // Slot offsets step by 4 at either pointer width, but the table's cells are pointer-sized:
        // 0x30 is slot 12, at table byte 96 with 8-byte pointers and 48 with 4-byte ones.
        if (stored % 4 != 0 || stored / 4 >= QM_SLOT_COUNT) {
          return atField(offset, "holds " + hex(stored) + ", which is no runtime slot");
        }
        field.bound = addresses.slotTable + (stored / 4) * sizeof(void*);
        break;
      case fmt::FixupKind::kConst:
        // An offset equal to the size is refused too, so an empty section accepts none.
        if (stored >= constSize) {
          return atField(offset, "holds const offset " + hex(stored) + " past the const data (" +
                                     hex(constSize) + ")");
        }
        field.bound = constBase + stored;
        break;
      case fmt::FixupKind::kVar:
        if (stored >= varSize) {
          return atField(offset, "holds var offset " + hex(stored) + " past the var memory (" +
                                     hex(varSize) + ")");
        }
        field.bound = addresses.varMemory + stored;
        break;
      case fmt::FixupKind::kCode:
        if (stored >= codeSize) {
          return atField(offset, "holds code offset " + hex(stored) + " past the code data (" +
                                     hex(codeSize) + ")");
        }
        field.bound = codeBase + stored;
        break;
    }
    fields.push_back(field);
  }

  // ID fields are not rewritten, but a bad one must still refuse the image before the first write.
  const auto& groups = image.contents().idGroups.fields;
  for (size_t group = 0; group < groups.size(); ++group) {
    for (uint32_t offset : groups[group]) {
      if (uint64_t{offset} + fmt::kIdFieldBytes > codeSize) {
        return Error{"ID field of group " + std::to_string(group) + " at code offset " +
                     hex(offset) + " lies outside the code section (" + hex(codeSize) + " bytes)"};
      }
    }
  }

  for (const Field& field : fields) std::memcpy(codeData + field.codeOffset, &field.bound, kWidth);
  return success();
}

}  // namespace qm
