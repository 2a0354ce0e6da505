/*
 * Keeps the state behind a window's units and lets threads read and change it together. Property
 * calls find their unit in a table that the constructor fills, work under the mutex and raise the
 * state revision once it is released. List calls depend on who writes the list: its writer appends
 * and reads without the mutex, other threads leave their changes in the list's queue, and a list
 * with no writer is changed under the mutex. The writer makes the queued changes at its next call
 * on the list or in endWriting(), which then frees the list.
 */
#include "kernel/core/unit_model.h"

#include <utility>

namespace qm::kernel {

namespace {

// How deep the calling thread is in beginWriting() pairs.
thread_local unsigned writingDepth = 0;

}  // namespace

UnitModel::UnitModel(const WindowDescription& window)
    : window_(window), units_(std::make_unique<Unit[]>(window_.units.size())) {
  // A power of two, so that a mask can wrap the slot, and at least twice the number of records: 41
  // records need 82, so 8 doubles up to 128 and the mask is 127. The table is thus at most half
  // full, and placeOf() relies on that: its walk ends only at a match or an empty slot.
  std::size_t slots = 8;
  while (slots < 2 * window_.units.size()) slots *= 2;
  slotIds_.assign(slots, 0);
  slotPlaces_.assign(slots, 0);
  slotMask_ = static_cast<uint32_t>(slots - 1);
  for (const UnitDescription& unitSpec : window_.units) {
    uint32_t place = placeOf(unitSpec.id);
    if (place == kNoUnit) {
      place = static_cast<uint32_t>(unitCount_++);
      // The same walk as in placeOf(), from the hashed slot to the next free one; a different step
      // here would make units unfindable.
      uint32_t slot = slotHash(unitSpec.id) & slotMask_;
      while (slotPlaces_[slot] != 0) slot = (slot + 1) & slotMask_;
      slotIds_[slot] = unitSpec.id;
      slotPlaces_[slot] = place + 1;
    }
    // A later record of the same identifier describes the unit anew.
    Unit& entry = units_[place];
    // Points into window_, the model's own copy, so it stays valid after the caller's description
    // is gone.
    entry.definition = &unitSpec;
    if (isKernelType(unitSpec.type, kKindWindow))
      entry.texts[QM_PROP_WINDOW_CAPTION] = unitSpec.text;
    // Indexes count from 0 and a property never set reads as 0, so "no current item" has to be
    // stored.
    if (isKernelType(unitSpec.type, kKindListBox)) entry.integers[QM_PROP_LIST_CURRENT] = -1;
  }
}

bool UnitModel::isTextProperty(const UnitDescription& unit, uint32_t property) {
  return isKernelType(unit.type, kKindWindow) &&
         (property == QM_PROP_WINDOW_CAPTION || property == QM_PROP_WINDOW_FOLDER_TEXT);
}

const UnitModel::Unit* UnitModel::unit(uint32_t id) const { return listUnit(id); }

UnitModel::Unit* UnitModel::unit(uint32_t id) { return listUnit(id); }

int32_t UnitModel::integerProperty(uint32_t id, uint32_t property) const {
  MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return 0;
  auto found = entry->integers.find(property);
  return found == entry->integers.end() ? 0 : found->second;
}

void UnitModel::setIntegerProperty(uint32_t id, uint32_t property, int32_t value) {
  {
    MutexLock lock(mutex_);
    Unit* entry = unit(id);
    if (entry == nullptr) return;
    entry->integers[property] = value;
  }
  // Raised after the value is stored, so whoever sees the new revision can already read the new
  // value. Unlike a text, an integer written again unchanged raises it too.
  touchState();
}

std::string UnitModel::textProperty(uint32_t id, uint32_t property) const {
  MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return {};
  auto found = entry->texts.find(property);
  return found == entry->texts.end() ? std::string() : found->second;
}

bool UnitModel::setTextProperty(uint32_t id, uint32_t property, std::string_view value) {
  {
    MutexLock lock(mutex_);
    Unit* entry = unit(id);
    if (entry == nullptr) return false;
    // Leaves an existing text alone, so one lookup serves both cases. The first write of a
    // property counts as a change even when `value` is empty.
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
  MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return false;
  // A menu item keeps its disabled flag under a property of its own; the general one has no effect
  // on it.
  uint32_t property = isKernelType(entry->definition->type, kKindMenuItem) ? QM_PROP_MENU_DISABLED
                                                                           : QM_PROP_DISABLED;
  auto found = entry->integers.find(property);
  return found == entry->integers.end() || found->second == 0;
}

bool UnitModel::checked(uint32_t id) const {
  MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return false;
  auto found = entry->integers.find(QM_PROP_MENU_CHECKED);
  // Exactly 1 is checked, whereas in enabled() any value but 0 disables.
  return found != entry->integers.end() && found->second == 1;
}

bool UnitModel::visible(uint32_t id) const {
  MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  return entry != nullptr && entry->definition->shown;
}

std::string UnitModel::caption(uint32_t id) const {
  MutexLock lock(mutex_);
  const Unit* entry = unit(id);
  if (entry == nullptr) return {};
  auto found = entry->texts.find(QM_PROP_WINDOW_CAPTION);
  return found == entry->texts.end() ? entry->definition->text : found->second;
}

std::size_t UnitModel::itemCount(uint32_t list) const {
  Unit* entry = listUnit(list);
  if (entry == nullptr) return 0;
  if (entry->writer.isCallingThread()) {
    entry->writer.assertCallingThread();
    // Made first, so that the count includes what other threads have queued. Their own reads leave
    // it out until then.
    takeWaitingChanges(*entry);
    return entry->items.size();
  }
  MutexLock lock(mutex_);
  return entry->items.size();
}

std::optional<std::string> UnitModel::itemText(uint32_t list, std::size_t index) const {
  std::optional<std::string> text;
  readItem(list, index,
           [&](std::string_view itemText, std::string_view) { text.emplace(itemText); });
  return text;
}

std::optional<std::string> UnitModel::itemData(uint32_t list, std::size_t index) const {
  std::optional<std::string> data;
  readItem(list, index,
           [&](std::string_view, std::string_view itemData) { data.emplace(itemData); });
  return data;
}

bool UnitModel::setItemData(uint32_t list, std::size_t index, std::string_view data) {
  Unit* entry = listUnit(list);
  if (entry == nullptr) return false;
  // Declared before the lock and so destroyed after it: the old items are freed once the mutex is
  // released.
  ItemStore released;
  MutexLock lock(mutex_);
  if (entry->writer.isCallingThread()) {
    entry->writer.assertCallingThread();
    // Earlier changes come first, since `index` means the list as they leave it.
    makeWaitingChanges(*entry, released);
  } else if (!entry->writer.isFree()) {
    // The index can't be judged yet, as waiting changes may still move the end of the list. True
    // here means queued; an index outside the list by then is dropped.
    queueChange(*entry, {WaitingChange::Kind::SetData, {}, std::string(data), index});
    return true;
  }
  if (index >= entry->items.size()) return false;
  entry->items.setData(index, data, dataTexts_);
  return true;
}

void UnitModel::addItem(uint32_t list, std::string_view text) { addListItem(list, text, nullptr); }

void UnitModel::addItem(uint32_t list, std::string_view text, std::string_view data) {
  addListItem(list, text, &data);
}

void UnitModel::addListItem(uint32_t list, std::string_view text, const std::string_view* data) {
  Unit* entry = listUnit(list);
  if (entry == nullptr) return;
  if (entry->writer.isCallingThread()) {
    entry->writer.assertCallingThread();
    appendAsWriter(*entry, text, data);
    return;
  }
  appendLocked(*entry, text, data);
}

void UnitModel::queueChange(Unit& entry, WaitingChange change) const {
  entry.waiting.push_back(std::move(change));
  // Lets the writer learn without the mutex that something waits; the queue itself is only touched
  // under it.
  entry.hasWaiting.store(true, std::memory_order_release);
}

void UnitModel::appendItem(Unit& entry, std::string_view text, const std::string_view* data) const {
  if (data != nullptr) {
    entry.items.append(text, *data, dataTexts_);
  } else {
    entry.items.append(text);
  }
}

void UnitModel::appendAsWriter(Unit& entry, std::string_view text, const std::string_view* data) {
  // Has to come before the append: a clear that was queued earlier would otherwise remove the new
  // item as well.
  takeWaitingChanges(entry);
  if (entry.items.appendInPlace(text, data)) return;
  // Built while readers still read the old arrays, swapped in under the
  // lock and the old ones freed after it: the lock is held for the append
  // alone, never for copying a million items.
  ItemStore::Growth growth = entry.items.growFor(text, data);
  MutexLock lock(mutex_);
  entry.items.install(growth);
  appendItem(entry, text, data);
}

void UnitModel::appendLocked(Unit& entry, std::string_view text, const std::string_view* data) {
  MutexLock lock(mutex_);
  // Tested under the mutex, so that two threads can't both find the list free and take it.
  if (entry.writer.isFree()) {
    // A thread that writes lists takes a list that nobody writes.
    if (writingDepth > 0) entry.writer.takeForCallingThread();
    appendItem(entry, text, data);
    return;
  }
  // The views may be gone when the writer gets to the change, so it holds copies. An absent `data`
  // stays distinct from an empty one.
  queueChange(entry, {WaitingChange::Kind::Append, std::string(text),
                      data != nullptr ? std::optional<std::string>(*data) : std::nullopt, 0});
}

void UnitModel::clearList(uint32_t list) {
  Unit* entry = listUnit(list);
  if (entry == nullptr) return;
  // Swapped out, so that a million items are released outside the lock.
  ItemStore released;
  {
    MutexLock lock(mutex_);
    if (entry->writer.isCallingThread()) {
      entry->writer.assertCallingThread();
      // Appends queued before this clear are made now and emptied with the rest; left waiting,
      // they would reappear after it.
      makeWaitingChanges(*entry, released);
    } else if (!entry->writer.isFree()) {
      queueChange(*entry, {WaitingChange::Kind::Clear, {}, {}, 0});
      return;
    }
    clearLocked(*entry, released);
  }
  touchState();
}

void UnitModel::clearLocked(Unit& entry, ItemStore& released) const {
  // With two clears in one batch, the first list goes to `released` and the second is freed here,
  // under the lock.
  ItemStore emptied;
  emptied.swap(entry.items);
  emptied.letGoData(dataTexts_);
  // What an earlier change left to release goes with it.
  if (released.empty()) released.swap(emptied);
  ++entry.generation;
  entry.integers[QM_PROP_LIST_CURRENT] = -1;
}

void UnitModel::takeWaitingChanges(Unit& entry) const {
  if (!entry.hasWaiting.load(std::memory_order_acquire)) return;
  ItemStore released;
  {
    MutexLock lock(mutex_);
    makeWaitingChanges(entry, released);
  }
  touchState();
}

void UnitModel::makeWaitingChanges(Unit& entry, ItemStore& released) const {
  std::vector<WaitingChange> changes;
  changes.swap(entry.waiting);
  // Relaxed is enough, because queueChange() sets the flag under the mutex that is held here.
  entry.hasWaiting.store(false, std::memory_order_relaxed);
  for (const WaitingChange& change : changes) {
    switch (change.kind) {
      case WaitingChange::Kind::Clear: clearLocked(entry, released); break;
      case WaitingChange::Kind::Append:
        if (change.data) {
          entry.items.append(change.text, *change.data, dataTexts_);
        } else {
          entry.items.append(change.text);
        }
        break;
      case WaitingChange::Kind::SetData:
        // Checked only now, because a clear made just before may have shortened the list.
        if (change.index < entry.items.size())
          entry.items.setData(change.index, *change.data, dataTexts_);
        break;
    }
  }
}

void UnitModel::beginWriting() { ++writingDepth; }

void UnitModel::endWriting() {
  // Only the outermost call goes on: at depth 2 this one leaves 1 and the lists stay taken. A call
  // without a beginWriting() does nothing.
  if (writingDepth == 0 || --writingDepth > 0) return;
  bool changed = false;
  for (std::size_t place = 0; place < unitCount_; ++place) {
    Unit& entry = units_[place];
    if (!entry.writer.isCallingThread()) continue;
    entry.writer.assertCallingThread();
    ItemStore released;
    MutexLock lock(mutex_);
    // Read before the changes are made, since making them resets the flag.
    changed = changed || entry.hasWaiting.load(std::memory_order_relaxed);
    makeWaitingChanges(entry, released);
    // Under the same lock as the last changes. Were it released in between, another thread could
    // queue a change that no writer is left to make.
    entry.writer.free();
  }
  if (changed) touchState();
}

ListVersion UnitModel::listVersion(uint32_t list) const {
  Unit* entry = listUnit(list);
  if (entry == nullptr) return {};
  MutexLock lock(mutex_);
  // Read under one lock so that both belong to the same moment; queued changes are not in it.
  return ListVersion{entry->generation, entry->items.size()};
}

}  // namespace qm::kernel
