// The state of every unit of the window, callable from any thread. The views
// never own state: they read from here and refresh in batches on the window's
// thread, so a worker that fills a list never waits for the window. The members
// that read or change a unit's state take the model's mutex themselves; the
// window definition never changes and is read without it.
//
// A list has at most one writer thread at a time, which appends to it and
// reads it without the mutex (see beginWriting()); everyone else reads it
// under the mutex, and what another thread changes in it while it has a
// writer waits, in order, until the writer makes its next call on the list
// or stops writing.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kernel/core/data_texts.h"
#include "kernel/core/item_store.h"
#include "kernel/core/window_description.h"
#include "base/mutex.h"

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
  // the model's lock (or, on the list's writer, without it): `reader` must
  // not call back into the model. False (and `reader` not called) outside
  // the list.
  template <typename Reader>
  bool readItem(uint32_t list, std::size_t index, Reader&& reader) const EXCLUDES(mutex_) {
    Unit* entry = listUnit(list);
    if (entry == nullptr) return false;
    if (entry->writer.isCallingThread()) {
      entry->writer.assertCallingThread();
      takeWaitingChanges(*entry);
      return readItemAsWriter(*entry, index, reader);
    }
    MutexLock lock(mutex_);
    if (index >= entry->items.size()) return false;
    reader(entry->items.text(index), entry->items.data(index));
    return true;
  }
  bool setItemData(uint32_t list, std::size_t index, std::string_view data) EXCLUDES(mutex_);
  void addItem(uint32_t list, std::string_view text) EXCLUDES(mutex_);
  // Appends an item with its data, in one step.
  void addItem(uint32_t list, std::string_view text, std::string_view data) EXCLUDES(mutex_);
  void clearList(uint32_t list) EXCLUDES(mutex_);
  ListVersion listVersion(uint32_t list) const EXCLUDES(mutex_);

  // The calling thread writes lists from here to the matching endWriting()
  // (the pairs nest): each list that it appends to while the list has no
  // writer becomes its own, and it then appends to and reads that list
  // without the model's lock, so that a run's thread filling a million items
  // never pays for one. A change by any other thread to a list with a writer
  // is kept and made by the writer, at its next call on that list or when
  // it stops writing. A thread that writes lists must stop before it ends.
  void beginWriting();
  void endWriting() EXCLUDES(mutex_);

  // Grows on every change of a property or of enabled/visible state.
  uint64_t stateRevision() const { return stateRevision_.load(std::memory_order_acquire); }

 private:
  // The role of a list's one writer thread: held from the writer's first
  // append until it stops writing. Only the model's mutex changes who holds
  // it; the holder alone finds itself in it, so it may check without the lock.
  class CAPABILITY("list writer") ListWriter {
   public:
    bool isCallingThread() const {
      return thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    void assertCallingThread() const ASSERT_CAPABILITY(this) {}
    bool isFree() const { return thread_.load(std::memory_order_relaxed) == std::thread::id(); }
    void takeForCallingThread() {
      thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void free() { thread_.store(std::thread::id(), std::memory_order_relaxed); }

   private:
    std::atomic<std::thread::id> thread_{};
  };

  // A change that another thread made to a list with a writer, in order.
  struct WaitingChange {
    enum class Kind { Clear, Append, SetData } kind;
    std::string text;
    std::optional<std::string> data;
    std::size_t index = 0;
  };

  // A unit's state. Everything but the list is guarded by the model's mutex;
  // the list's store is written by its writer (in place without the mutex;
  // when it grows, the grown arrays are built without it and swapped in
  // with it) or, while it has none, under the mutex, and read by the writer
  // without the mutex and by everyone else with it.
  struct Unit {
    const UnitDescription* definition = nullptr;
    std::map<uint32_t, int32_t> integers;
    std::map<uint32_t, std::string> texts;
    ListWriter writer;
    ItemStore items;
    uint64_t generation = 0;
    std::vector<WaitingChange> waiting;
    std::atomic<bool> hasWaiting{false};
  };

  // Every command names its unit by identifier, so a unit is found in a
  // flat open-addressed table, filled once: a place is 1 + the unit's index
  // in units_, 0 an empty slot.
  static constexpr uint32_t kNoUnit = UINT32_MAX;
  // Identifiers of one window differ mostly in their low bits; the product
  // carries them into its middle bits, which pick the slot.
  static uint32_t slotHash(uint32_t id) { return (id * 0x9E3779B1u) >> 12; }
  uint32_t placeOf(uint32_t id) const {
    for (uint32_t slot = slotHash(id) & slotMask_;; slot = (slot + 1) & slotMask_) {
      const uint32_t place = slotPlaces_[slot];
      if (place == 0) return kNoUnit;
      if (slotIds_[slot] == id) return place - 1;
    }
  }
  const Unit* unit(uint32_t id) const REQUIRES(mutex_);
  Unit* unit(uint32_t id) REQUIRES(mutex_);
  // The unit of a list, found without the lock (the table never changes);
  // what the caller may touch of it is its list's rule above.
  Unit* listUnit(uint32_t id) const {
    const uint32_t place = placeOf(id);
    return place == kNoUnit ? nullptr : &units_[place];
  }

  template <typename Reader>
  static bool readItemAsWriter(const Unit& entry, std::size_t index, Reader& reader)
      REQUIRES(entry.writer) {
    if (index >= entry.items.size()) return false;
    reader(entry.items.text(index), entry.items.data(index));
    return true;
  }
  // The writer makes the changes other threads left for its list.
  void takeWaitingChanges(Unit& entry) const REQUIRES(entry.writer) EXCLUDES(mutex_);
  void makeWaitingChanges(Unit& entry, ItemStore& released) const REQUIRES(mutex_, entry.writer);
  void addListItem(uint32_t list, std::string_view text, const std::string_view* data)
      EXCLUDES(mutex_);
  // Leaves a change for the list's writer to make.
  void queueChange(Unit& entry, WaitingChange change) const REQUIRES(mutex_);
  // Appends an item, with its data when `data` is not null.
  void appendItem(Unit& entry, std::string_view text, const std::string_view* data) const
      REQUIRES(mutex_);
  void appendAsWriter(Unit& entry, std::string_view text, const std::string_view* data)
      REQUIRES(entry.writer) EXCLUDES(mutex_);
  void appendLocked(Unit& entry, std::string_view text, const std::string_view* data)
      EXCLUDES(mutex_);
  // Empties the list into `released`, to be freed outside the lock.
  void clearLocked(Unit& entry, ItemStore& released) const REQUIRES(mutex_);
  void touchState() const { stateRevision_.fetch_add(1, std::memory_order_acq_rel); }

  WindowDescription window_;
  std::vector<uint32_t> slotIds_;
  std::vector<uint32_t> slotPlaces_;
  uint32_t slotMask_ = 0;
  mutable Mutex mutex_;
  // Every list's data texts; changed by whoever changes a list's store.
  mutable DataTexts dataTexts_ GUARDED_BY(mutex_);
  // One per unit of the definition, in its order, made once.
  std::unique_ptr<Unit[]> units_;
  std::size_t unitCount_ = 0;
  mutable std::atomic<uint64_t> stateRevision_{0};
};

}  // namespace qm::kernel
