// The window as the kernel builds it: one entry per unit of the image's window
// definition, with what the unit model and the views need from its record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime_abi.h"

namespace qm {
struct WindowDefinition;
}

namespace qm::kernel {

// Kinds of the kernel's own library (library 1 in a unit type code).
enum : uint32_t {
  kKindWindow = 0x0001,
  kKindMenuItem = 0x0003,
  kKindButton = 0x000B,
  kKindListBox = 0x000F,
};

constexpr uint32_t kNoHandler = 0xFFFFFFFFu;
constexpr uint32_t kHandCursor = 32649;

inline uint32_t libraryOfType(uint32_t type) { return type >> 16; }
inline uint32_t kindOfType(uint32_t type) { return type & 0xFFFFu; }
inline bool isKernelType(uint32_t type, uint32_t kind) {
  return libraryOfType(type) == 1 && kindOfType(type) == kind;
}

struct EventBinding {
  int32_t event = 0;
  uint32_t handler = 0;  // code offset of the handler's routine cell
};

struct Rect {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

struct UnitDescription {
  uint32_t id = 0;
  uint32_t type = 0;
  std::string name;  // GB18030
  Rect rect;
  uint32_t cursor = 0;  // standard cursor number, 0 = arrow
  bool shown = true;
  std::vector<EventBinding> events;
  // Caption of the window, menu item or button; text of a label (GB18030).
  std::string text;
  // Menu items.
  uint32_t menuLevel = 0;
  bool menuHidden = false;
  bool menuCheckItem = false;
  uint32_t menuHandler = kNoHandler;
  // List boxes: the two stored colours, 0x00BBGGRR.
  std::optional<uint32_t> textColour;
  std::optional<uint32_t> backColour;

  std::optional<uint32_t> handlerFor(int32_t event) const {
    for (const EventBinding& binding : events)
      if (binding.event == event) return binding.handler;
    return std::nullopt;
  }
};

struct WindowDescription {
  uint32_t windowId = 0;
  std::vector<UnitDescription> units;  // the window's own unit first, in record order

  const UnitDescription* find(uint32_t id) const {
    for (const UnitDescription& unit : units)
      if (unit.id == id) return &unit;
    return nullptr;
  }
  const UnitDescription* windowUnit() const {
    for (const UnitDescription& unit : units)
      if (isKernelType(unit.type, kKindWindow)) return &unit;
    return nullptr;
  }
};

// The kernel's window from an image's window definition.
WindowDescription windowDescriptionOf(const WindowDefinition& definition);

}  // namespace qm::kernel
