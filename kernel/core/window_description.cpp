/*
 * Flattens the unit records of an image's window definition into plain structs.
 * windowDescriptionOf keeps the record order and passes each record to unitDescriptionOf, which
 * tells menu items from controls by the body's variant. Fields a record has no value for keep the
 * defaults of UnitDescription.
 */
#include "kernel/core/window_description.h"

#include "image/window_definition.h"

namespace qm::kernel {
namespace {

UnitDescription unitDescriptionOf(const UnitRecord& record) {
  UnitDescription unit;
  unit.id = record.id;
  unit.type = record.typeCode;
  unit.name = record.name;
  if (const auto* menu = std::get_if<MenuItem>(&record.body)) {
    unit.text = menu->caption;
    unit.menuLevel = menu->level;
    unit.menuHidden = menu->hidden();
    unit.menuCheckItem = menu->checkItem();
    // Without a handler the field keeps its default kNoHandler, so the format's own marker is not
    // carried into the description.
    if (menu->selectionHandler != form_format::kNoHandler)
      unit.menuHandler = static_cast<uint32_t>(menu->selectionHandler);
    return unit;
  }
  // A body that is not a menu item must be a Control here; std::get throws std::bad_variant_access
  // otherwise.
  const auto& control = std::get<Control>(record.body);
  unit.rect = {control.left, control.top, control.width, control.height};
  unit.cursor = control.cursor();
  unit.shown = control.shown();
  for (const qm::EventBinding& binding : control.events)
    unit.events.push_back({binding.event, binding.handler});
  if (const auto* window = std::get_if<WindowData>(&control.kindData)) {
    unit.text = window->caption;
  } else if (const auto* label = std::get_if<LabelData>(&control.kindData)) {
    unit.text = label->text;
  } else if (const auto* button = std::get_if<ButtonData>(&control.kindData)) {
    unit.text = button->caption;
  } else if (const auto* list = std::get_if<ListBoxData>(&control.kindData)) {
    unit.textColour = list->firstColour();
    unit.backColour = list->secondColour();
  }
  return unit;
}

}  // namespace

WindowDescription windowDescriptionOf(const WindowDefinition& definition) {
  WindowDescription window;
  window.windowId = definition.windowId;
  for (const UnitRecord& record : definition.units)
    window.units.push_back(unitDescriptionOf(record));
  return window;
}

}  // namespace qm::kernel
