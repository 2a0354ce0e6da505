// The state of every unit of the window, callable from any thread. The views
// never own state: they read from here and refresh in batches on the window's
// thread, so a worker that fills a list never waits for the window. The members
// that read or change a unit's state take the model's mutex themselves; the
// window definition never changes and is read without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/item_store.h"
#include "kernel/window_description.h"
#include "platform/mutex.h"

namespace qm::kernel {

// A list's version as a view tracks it: `generation` changes whenever items
// are removed, so a view that sees the same generation with a larger size
// knows that items were only appended.
struct ListVersion {
  uint64_t generation = 0;
  std::size_t size = 0;
  bool operator==(const ListVersion&) const = default;
};

class UnitModel {
 public:
  explicit UnitModel(const WindowDescription& window);
  UnitModel(const UnitModel&) = delete;
  UnitModel& operator=(const UnitModel&) = delete;

  const WindowDescription& window() const { return window_; }

  // Properties. Text properties (the window's caption and its stored text)
  // are kept as copies; every other property is a 32-bit integer.
  static bool isTextProperty(const UnitDescription& unit, uint32_t property);
  int32_t integerProperty(uint32_t unit, uint32_t property) const EXCLUDES(mutex_);
  void setIntegerProperty(uint32_t unit, uint32_t property, int32_t value) EXCLUDES(mutex_);
  std::string textProperty(uint32_t unit, uint32_t property) const EXCLUDES(mutex_);
  // False (and nothing touched) when the property already holds `value`: a
  // scan writes the same folder text for every file of a folder.
  bool setTextProperty(uint32_t unit, uint32_t property, std::string_view value) EXCLUDES(mutex_);

  // Derived state the views show.
  bool enabled(uint32_t unit) const EXCLUDES(mutex_);
  // A check item's check mark (QM_PROP_MENU_CHECKED is 1).
  bool checked(uint32_t unit) const EXCLUDES(mutex_);
  bool visible(uint32_t unit) const EXCLUDES(mutex_);
  std::string caption(uint32_t unit) const EXCLUDES(mutex_);

  // Lists. Indexes count from 0; a read outside the list gives nothing.
  // Texts and data are GB18030; an item's data is empty until set.
  std::size_t itemCount(uint32_t list) const EXCLUDES(mutex_);
  std::optional<std::string> itemText(uint32_t list, std::size_t index) const EXCLUDES(mutex_);
  std::optional<std::string> itemData(uint32_t list, std::size_t index) const EXCLUDES(mutex_);
  // Hands the item's text and data to `reader` without copying them, under
  // the model's lock: `reader` must not call back into the model. False
  // (and `reader` not called) outside the list.
  template <typename Reader>
  bool readItem(uint32_t list, std::size_t index, Reader&& reader) const EXCLUDES(mutex_) {
    platform::MutexLock lock(mutex_);
    const Unit* entry = unit(list);
    if (entry == nullptr || index >= entry->items.size()) return false;
    reader(entry->items.text(index), entry->items.data(index));
    return true;
  }
  bool setItemData(uint32_t list, std::size_t index, std::string_view data) EXCLUDES(mutex_);
  void addItem(uint32_t list, std::string_view text) EXCLUDES(mutex_);
  // Appends an item with its data, in one step.
  void addItem(uint32_t list, std::string_view text, std::string_view data) EXCLUDES(mutex_);
  void clearList(uint32_t list) EXCLUDES(mutex_);
  ListVersion listVersion(uint32_t list) const EXCLUDES(mutex_);

  // The folder last dropped onto the window (GB18030), the base of the
  // folders that the lists show for their items.
  void setDroppedFolder(std::string_view folder) EXCLUDES(mutex_);
  std::string droppedFolder() const EXCLUDES(mutex_);

  // Grows on every change of a property or of enabled/visible state.
  uint64_t stateRevision() const { return stateRevision_.load(std::memory_order_acquire); }

 private:
  struct Unit {
    const UnitDescription* definition = nullptr;
    std::map<uint32_t, int32_t> integers;
    std::map<uint32_t, std::string> texts;
    ItemStore items;
    uint64_t generation = 0;
  };

  const Unit* unit(uint32_t id) const REQUIRES(mutex_);
  Unit* unit(uint32_t id) REQUIRES(mutex_);
  void touchState() { stateRevision_.fetch_add(1, std::memory_order_acq_rel); }

  WindowDescription window_;
  mutable platform::Mutex mutex_;
  std::map<uint32_t, Unit> units_ GUARDED_BY(mutex_);
  std::string droppedFolder_ GUARDED_BY(mutex_);
  std::atomic<uint64_t> stateRevision_{0};
};

}  // namespace qm::kernel
