#include "kernel/view/common/list_captions.h"

#include <optional>

namespace qm::kernel {
namespace {

// How far a caption's bottom edge may lie below the top of its list (the
// captions of this kind of window overlap their lists by a few pixels).
constexpr int32_t kOverlap = 6;
// How far above its list a caption may end.
constexpr int32_t kGap = 24;

bool isCaptionKind(const UnitDescription& unit) {
  if (unit.text.empty() || !unit.shown) return false;
  return !isKernelType(unit.type, kKindWindow) && !isKernelType(unit.type, kKindMenuItem) &&
         !isKernelType(unit.type, kKindButton) && !isKernelType(unit.type, kKindListBox);
}

}  // namespace

std::map<uint32_t, uint32_t> captionsOfLists(const WindowDescription& window) {
  std::map<uint32_t, uint32_t> captions;
  for (const UnitDescription& list : window.units) {
    if (!isKernelType(list.type, kKindListBox)) continue;
    std::optional<uint32_t> best;
    int32_t bestDistance = 0;
    for (const UnitDescription& label : window.units) {
      if (!isCaptionKind(label)) continue;
      const int32_t bottom = label.rect.top + label.rect.height;
      const int32_t distance = list.rect.top - bottom;  // negative: it overlaps the list
      const bool within = label.rect.left >= list.rect.left - kOverlap &&
                          label.rect.left < list.rect.left + list.rect.width;
      if (!within || distance < -kOverlap || distance > kGap) continue;
      if (!best || std::abs(distance) < std::abs(bestDistance)) {
        best = label.id;
        bestDistance = distance;
      }
    }
    if (best) captions[list.id] = *best;
  }
  return captions;
}

std::string nameOfCaption(std::string_view caption) {
  // U+25A0 to U+25FF, the geometric shapes, and spaces.
  while (!caption.empty()) {
    if (caption.front() == ' ') {
      caption.remove_prefix(1);
    } else if (caption.size() >= 3 && static_cast<unsigned char>(caption[0]) == 0xE2 &&
               (static_cast<unsigned char>(caption[1]) == 0x96 ||
                static_cast<unsigned char>(caption[1]) == 0x97)) {
      caption.remove_prefix(3);
    } else {
      break;
    }
  }
  return std::string(caption);
}

}  // namespace qm::kernel
