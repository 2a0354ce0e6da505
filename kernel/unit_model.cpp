/*
 * Keeps the changing state of a window's units in one map keyed by unit id, seeded from the window
 * definition and guarded by one mutex. An accessor locks, finds its unit and copies the answer
 * out; an unknown id reads as an empty or zero value and turns a write into nothing. Property
 * changes and clearList also raise the state revision, while appended items show only through the
 * list's version. Views can therefore poll two cheap markers instead of comparing contents.
 */
#include "kernel/unit_model.h"

namespace qm::kernel {

UnitModel::UnitModel(const WindowDescription& window) : window_(window) {
  // Walks the model's own copy, not the parameter: each entry keeps a pointer into window_.units,
  // which stays valid after a temporary argument is gone. Changing that container later would
  // leave the pointers dangling.
  for (const UnitDescription& unitSpec : window_.units) {
    Unit& entry = units_[unitSpec.id];
    entry.definition = &unitSpec;
    if (isKernelType(unitSpec.type, kKindWindow))
      entry.texts[QM_PROP_WINDOW_CAPTION] = unitSpec.text;
    // Set explicitly because an unset integer property reads as 0, and 0 is also the index of the
    // first item.
    if (isKernelType(unitSpec.type, kKindListBox)) entry.integers[QM_PROP_LIST_CURRENT] = -1;
  }
}

bool UnitModel::isTextProperty(const UnitDescription& unit, uint32_t property) {
  return isKernelType(unit.type, kKindWindow) &&
         (property == QM_PROP_WINDOW_CAPTION || property == QM_PROP_WINDOW_FOLDER_TEXT);
}

const UnitModel::Unit* UnitModel::unit(uint32_t id) const {
  auto found = units_.find(id);
  return found == units_.end() ? nullptr : &found->second;
}

UnitModel::Unit* UnitModel::unit(uint32_t id) {
  auto found = units_.find(id);
  return found == units_.end() ? nullptr : &found->second;
}

int32_t UnitModel::integerProperty(uint32_t id, uint32_t property) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return 0;
  auto found = entry->integers.find(property);
  return found == entry->integers.end() ? 0 : found->second;
}

void UnitModel::setIntegerProperty(uint32_t id, uint32_t property, int32_t value) {
  {
    platform::MutexLock lock(mutex_);
    Unit* entry = unit(id);
    if (entry == nullptr) return;
    entry->integers[property] = value;
  }
  // Raised after the value is stored. Raised earlier, a view could note the new revision, still
  // read the old value and never look again. Storing an equal value raises it too, unlike
  // setTextProperty.
  touchState();
}

std::string UnitModel::textProperty(uint32_t id, uint32_t property) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return {};
  auto found = entry->texts.find(property);
  return found == entry->texts.end() ? std::string() : found->second;
}

bool UnitModel::setTextProperty(uint32_t id, uint32_t property, std::string_view value) {
  {
    platform::MutexLock lock(mutex_);
    Unit* entry = unit(id);
    if (entry == nullptr) return false;
    // One lookup serves both cases. Writing "a", "a", "b" to an unset property inserts, then
    // returns false, then assigns, so the revision grows twice. A first write counts as a change
    // even when the value is empty.
    const auto [stored, added] = entry->texts.try_emplace(property, value);
    if (!added) {
      if (stored->second == value) return false;
      stored->second.assign(value);
    }
  }
  touchState();
  return true;
}

bool UnitModel::enabled(uint32_t id) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return false;
  // Menu items keep their disabled flag under a property of their own, so the unit's kind decides
  // which one is read. Unset counts as enabled, and any value but 0 disables.
  uint32_t property =
      isKernelType(entry->definition->type, kKindMenuItem) ? QM_PROP_MENU_DISABLED : QM_PROP_DISABLED;
  auto found = entry->integers.find(property);
  return found == entry->integers.end() || found->second == 0;
}

bool UnitModel::checked(uint32_t id) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return false;
  auto found = entry->integers.find(QM_PROP_MENU_CHECKED);
  return found != entry->integers.end() && found->second == 1;
}

bool UnitModel::visible(uint32_t id) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  // Comes from the definition alone, so no property write changes it; the lock is for the lookup
  // in units_.
  return entry != nullptr && entry->definition->shown;
}

std::string UnitModel::caption(uint32_t id) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return {};
  auto found = entry->texts.find(QM_PROP_WINDOW_CAPTION);
  return found == entry->texts.end() ? entry->definition->text : found->second;
}

std::size_t UnitModel::itemCount(uint32_t list) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(list);
  return entry == nullptr ? 0 : entry->items.size();
}

std::optional<std::string> UnitModel::itemText(uint32_t list, std::size_t index) const {
  std::optional<std::string> text;
  // The views handed to the reader are used only under the lock, so the text is copied before
  // readItem returns. An item with empty text gives an empty string, a row outside the list gives
  // nullopt.
  readItem(list, index, [&](std::string_view itemText, std::string_view) { text.emplace(itemText); });
  return text;
}

std::optional<std::string> UnitModel::itemData(uint32_t list, std::size_t index) const {
  std::optional<std::string> data;
  readItem(list, index, [&](std::string_view, std::string_view itemData) { data.emplace(itemData); });
  return data;
}

bool UnitModel::setItemData(uint32_t list, std::size_t index, std::string_view data) {
  platform::MutexLock lock(mutex_);
  Unit* entry = unit(list);
  if (entry == nullptr || index >= entry->items.size()) return false;
  // Changes neither generation nor size, so listVersion does not reveal new data on an existing
  // item.
  entry->items.setData(index, data);
  return true;
}

void UnitModel::addItem(uint32_t list, std::string_view text) {
  platform::MutexLock lock(mutex_);
  Unit* entry = unit(list);
  if (entry == nullptr) return;
  entry->items.append(text);
}

void UnitModel::addItem(uint32_t list, std::string_view text, std::string_view data) {
  platform::MutexLock lock(mutex_);
  Unit* entry = unit(list);
  if (entry == nullptr) return;
  entry->items.append(text);
  // Still under the lock of the append, so the last index is the new item and no other thread sees
  // it without its data.
  entry->items.setData(entry->items.size() - 1, data);
}

void UnitModel::clearList(uint32_t list) {
  // Swapped out, so that a million items are released outside the lock.
  ItemStore released;
  {
    platform::MutexLock lock(mutex_);
    Unit* entry = unit(list);
    if (entry == nullptr) return;
    std::swap(released, entry->items);
    // Without this, a list cleared and refilled to its old size would look unchanged to a view. It
    // grows even if the list was already empty.
    ++entry->generation;
    entry->integers[QM_PROP_LIST_CURRENT] = -1;
  }
  touchState();
}

void UnitModel::setDroppedFolder(std::string_view folder) {
  platform::MutexLock lock(mutex_);
  droppedFolder_ = folder;
}

std::string UnitModel::droppedFolder() const {
  platform::MutexLock lock(mutex_);
  return droppedFolder_;
}

ListVersion UnitModel::listVersion(uint32_t list) const {
  platform::MutexLock lock(mutex_);
  const Unit* entry = unit(list);
  if (entry == nullptr) return {};
  // Both values are read under one lock, so they describe the same moment; two separate calls
  // could straddle a clearList.
  return ListVersion{entry->generation, entry->items.size()};
}

}  // namespace qm::kernel
