// The items of one list box, packed for lists of a million files: every text
// lies in one arena of bytes, found by its end offset. Every distinct data
// text (a file's folder, shared by all files of that folder) is held once, in
// the data texts that every list shares (data_texts.h), and has a number in
// the store; the items name it by runs: each run of items with the same data
// is noted once, by its first item. An item costs its text's bytes and 4
// bytes more.
//
// An end offset is kept in 32 bits, modulo the span of one offset (4 GiB);
// the few items whose end lies in a later span than the item before them
// are noted in order, which gives every end its high part.
//
// A store has no lock of its own. One thread at a time writes it; the count
// of items is published with a release store after each item is complete, so
// that an item below size() reads the same from any thread while the writer
// goes on appending in place. What moves or frees what readers see (swapping
// in grown arrays, interning a new data text, starting a run, setting an
// item's data) is done with the unit model's lock held, which every other
// reader holds too. The grown arrays themselves are built beforehand without
// it (growFor()): readers only read, and only the writer changes the store.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/core/data_texts.h"

namespace qm::kernel {

class ItemStore {
 public:
  static constexpr unsigned kOffsetBits = 32;

  // `offsetBits`: the bits of one offset, at most kOffsetBits (a test takes
  // few to reach the later spans).
  explicit ItemStore(unsigned offsetBits = kOffsetBits) : offsetBits_(offsetBits) {}
  ItemStore(const ItemStore&) = delete;
  ItemStore& operator=(const ItemStore&) = delete;
  // Only while nobody else reaches either store.
  void swap(ItemStore& other) noexcept;

  std::size_t size() const { return count_.load(std::memory_order_acquire); }
  bool empty() const { return size() == 0; }

  // Appends when the item fits in the room the store already has and its
  // data is the last item's: nothing moves, so only the writer needs to
  // run. False, and nothing changed, otherwise.
  bool appendInPlace(std::string_view text, const std::string_view* data);
  // Appends, growing the store and holding a new data text in `texts` as
  // needed.
  void append(std::string_view text);
  void append(std::string_view text, std::string_view data, DataTexts& texts);
  // REQUIRES: index < size().
  std::string_view text(std::size_t index) const {
    if (!spanSteps_.empty()) return textAcrossSpans(index);
    const uint32_t begin = index == 0 ? 0 : textEnds_[index - 1];
    return {textBytes_.get() + begin, textEnds_[index] - begin};
  }
  // The empty text when never set.
  std::string_view data(std::size_t index) const;
  void setData(std::size_t index, std::string_view data, DataTexts& texts);

  // Arrays grown for an append that does not fit in place, with everything
  // the store holds copied in; install() swaps them in and leaves the
  // replaced ones here, to be freed when it goes.
  class Growth;
  // Builds what appending `text` (with `data` unless null) needs. Only the
  // thread that changes the store calls it, and may do so while others read
  // the store: it reads the store and sizes the map that only that thread
  // reads.
  Growth growFor(std::string_view text, const std::string_view* data);
  void install(Growth& growth) noexcept;
  // Lets go of every data text the store holds in `texts`, for a store that
  // is thrown away: data() must not be asked again.
  void letGoData(DataTexts& texts);

 private:
  uint32_t intern(std::string_view data, DataTexts& texts);
  bool lastDataIs(std::string_view data) const;
  void reserveFor(std::size_t textBytes);
  void put(std::string_view text, uint32_t dataNumber);
  // How many spans the text's bytes would carry the end across.
  uint64_t spansCrossed(std::size_t textBytes) const {
    return ((byteCount_ + textBytes) >> offsetBits_) - (byteCount_ >> offsetBits_);
  }
  uint64_t textEnd(std::size_t index) const;
  std::string_view textAcrossSpans(std::size_t index) const;
  // The run that holds item `index`. REQUIRES: index < size().
  std::size_t runOf(std::size_t index) const;
  // Merges run `at` into the one before it when both name the same data.
  void mergeWithPrevious(std::size_t at);

  // Items from `first` to the next run's first have data number `number`:
  // 0, never set; n, datas_[n - 1].
  struct DataRun {
    std::size_t first;
    uint32_t number;
  };

  // Grows `vector` as push_back would, into `grown`, when it is full.
  template <typename T>
  static bool growWhenFull(const std::vector<T>& vector, std::vector<T>& grown);

  unsigned offsetBits_;
  std::unique_ptr<char[]> textBytes_;
  std::size_t byteCount_ = 0;
  std::size_t byteRoom_ = 0;
  std::unique_ptr<uint32_t[]> textEnds_;  // their low offsetBits_ bits
  // An item once for each span its end lies beyond the end before it.
  std::vector<std::size_t> spanSteps_;
  std::vector<DataRun> dataRuns_;  // by first item; the first from item 0
  // The run last found, where the next search begins: items are mostly read
  // one after another. Only a hint, checked before use, so any thread may
  // set it.
  mutable std::atomic<std::size_t> lastRun_{0};
  std::size_t itemRoom_ = 0;
  std::atomic<std::size_t> count_{0};
  // Each distinct data text of the store once, held in the data texts, which
  // keep it in place; the map's keys view these strings.
  std::vector<const std::string*> datas_;
  std::unordered_map<std::string_view, uint32_t> dataNumberOf_;
};

class ItemStore::Growth {
 private:
  friend class ItemStore;
  std::unique_ptr<char[]> textBytes;
  std::size_t byteRoom = 0;
  std::unique_ptr<uint32_t[]> textEnds;
  std::size_t itemRoom = 0;
  bool growsRuns = false;
  std::vector<DataRun> dataRuns;
  bool growsDatas = false;
  std::vector<const std::string*> datas;
};

}  // namespace qm::kernel
