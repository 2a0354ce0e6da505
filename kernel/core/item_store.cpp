#include "kernel/core/item_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qm::kernel {

namespace {

template <typename T>
std::unique_ptr<T[]> grownCopy(const std::unique_ptr<T[]>& array, std::size_t used,
                               std::size_t room) {
  auto grown = std::make_unique_for_overwrite<T[]>(room);
  if (used != 0) std::memcpy(grown.get(), array.get(), used * sizeof(T));
  return grown;
}

template <typename T>
void regrow(std::unique_ptr<T[]>& array, std::size_t used, std::size_t room) {
  array = grownCopy(array, used, room);
}

}  // namespace

void ItemStore::swap(ItemStore& other) noexcept {
  std::swap(offsetBits_, other.offsetBits_);
  std::swap(textBytes_, other.textBytes_);
  std::swap(byteCount_, other.byteCount_);
  std::swap(byteRoom_, other.byteRoom_);
  std::swap(textEnds_, other.textEnds_);
  std::swap(dataRuns_, other.dataRuns_);
  std::swap(itemRoom_, other.itemRoom_);
  std::swap(spanSteps_, other.spanSteps_);
  const std::size_t count = count_.load(std::memory_order_relaxed);
  count_.store(other.count_.load(std::memory_order_relaxed), std::memory_order_release);
  other.count_.store(count, std::memory_order_release);
  std::swap(datas_, other.datas_);
  std::swap(dataNumberOf_, other.dataNumberOf_);
}

bool ItemStore::lastDataIs(std::string_view data) const {
  return !datas_.empty() && *datas_.back() == data;
}

bool ItemStore::appendInPlace(std::string_view text, const std::string_view* data) {
  const std::size_t count = count_.load(std::memory_order_relaxed);
  if (count == itemRoom_ || byteRoom_ - byteCount_ < text.size()) return false;
  if (spansCrossed(text.size()) != 0) return false;
  if (data != nullptr && !lastDataIs(*data)) return false;
  const uint32_t number = data != nullptr ? static_cast<uint32_t>(datas_.size()) : 0;
  if (dataRuns_.empty() || dataRuns_.back().number != number) return false;
  put(text, number);
  return true;
}

void ItemStore::append(std::string_view text) {
  reserveFor(text.size());
  put(text, 0);
}

void ItemStore::append(std::string_view text, std::string_view data, DataTexts& texts) {
  reserveFor(text.size());
  put(text, intern(data, texts));
}

template <typename T>
bool ItemStore::growWhenFull(const std::vector<T>& vector, std::vector<T>& grown) {
  if (vector.size() < vector.capacity()) return false;
  grown.reserve(std::max<std::size_t>(16, vector.capacity() * 2));
  grown.assign(vector.begin(), vector.end());
  return true;
}

ItemStore::Growth ItemStore::growFor(std::string_view text, const std::string_view* data) {
  Growth growth;
  const std::size_t count = count_.load(std::memory_order_relaxed);
  if (count == itemRoom_) {
    growth.itemRoom = std::max<std::size_t>(64, itemRoom_ * 2);
    growth.textEnds = grownCopy(textEnds_, count, growth.itemRoom);
  }
  if (byteRoom_ - byteCount_ < text.size()) {
    growth.byteRoom = std::max({std::size_t{1024}, byteRoom_ * 2, byteCount_ + text.size()});
    growth.textBytes = grownCopy(textBytes_, byteCount_, growth.byteRoom);
  }
  growth.growsRuns = growWhenFull(dataRuns_, growth.dataRuns);
  if (data != nullptr) {
    growth.growsDatas = growWhenFull(datas_, growth.datas);
    // Readers never look numbers up, so the map may rehash here.
    const std::size_t numbers = dataNumberOf_.size() + 1;
    if (static_cast<float>(numbers) >
        dataNumberOf_.max_load_factor() * static_cast<float>(dataNumberOf_.bucket_count())) {
      dataNumberOf_.reserve(numbers * 2);
    }
  }
  return growth;
}

void ItemStore::install(Growth& growth) noexcept {
  if (growth.textEnds) {
    std::swap(textEnds_, growth.textEnds);
    itemRoom_ = growth.itemRoom;
  }
  if (growth.textBytes) {
    std::swap(textBytes_, growth.textBytes);
    byteRoom_ = growth.byteRoom;
  }
  if (growth.growsRuns) dataRuns_.swap(growth.dataRuns);
  if (growth.growsDatas) datas_.swap(growth.datas);
}

void ItemStore::reserveFor(std::size_t textBytes) {
  const std::size_t count = count_.load(std::memory_order_relaxed);
  if (count == itemRoom_) {
    const std::size_t room = std::max<std::size_t>(64, itemRoom_ * 2);
    regrow(textEnds_, count, room);
    itemRoom_ = room;
  }
  if (byteRoom_ - byteCount_ < textBytes) {
    const std::size_t room = std::max({std::size_t{1024}, byteRoom_ * 2, byteCount_ + textBytes});
    regrow(textBytes_, byteCount_, room);
    byteRoom_ = room;
  }
}

// The item is complete before the count that shows it is published.
void ItemStore::put(std::string_view text, uint32_t dataNumber) {
  const std::size_t count = count_.load(std::memory_order_relaxed);
  if (!text.empty()) std::memcpy(textBytes_.get() + byteCount_, text.data(), text.size());
  if (const uint64_t crossed = spansCrossed(text.size()); crossed != 0) {
    spanSteps_.insert(spanSteps_.end(), crossed, count);
  }
  byteCount_ += text.size();
  textEnds_[count] = static_cast<uint32_t>(byteCount_ & ((uint64_t{1} << offsetBits_) - 1));
  if (dataRuns_.empty() || dataRuns_.back().number != dataNumber) {
    dataRuns_.push_back({count, dataNumber});
  }
  count_.store(count + 1, std::memory_order_release);
}

uint64_t ItemStore::textEnd(std::size_t index) const {
  uint64_t spans = 0;
  if (!spanSteps_.empty()) {
    spans = static_cast<uint64_t>(std::upper_bound(spanSteps_.begin(), spanSteps_.end(), index) -
                                  spanSteps_.begin());
  }
  return (spans << offsetBits_) + textEnds_[index];
}

std::string_view ItemStore::textAcrossSpans(std::size_t index) const {
  const uint64_t begin = index == 0 ? 0 : textEnd(index - 1);
  return {textBytes_.get() + begin, static_cast<std::size_t>(textEnd(index) - begin)};
}

std::size_t ItemStore::runOf(std::size_t index) const {
  const auto holds = [this, index](std::size_t run) {
    return run < dataRuns_.size() && dataRuns_[run].first <= index &&
           (run + 1 == dataRuns_.size() || index < dataRuns_[run + 1].first);
  };
  const std::size_t last = lastRun_.load(std::memory_order_relaxed);
  if (holds(last)) return last;
  if (holds(last + 1)) {
    lastRun_.store(last + 1, std::memory_order_relaxed);
    return last + 1;
  }
  const auto after =
      std::upper_bound(dataRuns_.begin(), dataRuns_.end(), index,
                       [](std::size_t wanted, const DataRun& run) { return wanted < run.first; });
  const auto run = static_cast<std::size_t>(after - dataRuns_.begin()) - 1;
  lastRun_.store(run, std::memory_order_relaxed);
  return run;
}

std::string_view ItemStore::data(std::size_t index) const {
  const uint32_t number = dataRuns_[runOf(index)].number;
  return number == 0 ? std::string_view() : std::string_view(*datas_[number - 1]);
}

void ItemStore::setData(std::size_t index, std::string_view data, DataTexts& texts) {
  const uint32_t number = intern(data, texts);
  const std::size_t run = runOf(index);
  const DataRun was = dataRuns_[run];
  if (was.number == number) return;
  const std::size_t end = run + 1 < dataRuns_.size() ? dataRuns_[run + 1].first
                                                     : count_.load(std::memory_order_relaxed);
  // The run splits around the item: [first, index), the item, [index + 1, end).
  std::vector<DataRun> pieces;
  if (was.first < index) pieces.push_back(was);
  pieces.push_back({index, number});
  if (index + 1 < end) pieces.push_back({index + 1, was.number});
  dataRuns_.erase(dataRuns_.begin() + static_cast<std::ptrdiff_t>(run));
  dataRuns_.insert(dataRuns_.begin() + static_cast<std::ptrdiff_t>(run), pieces.begin(),
                   pieces.end());
  // Only the item's own run can now match a neighbour.
  const std::size_t own = run + (was.first < index ? 1 : 0);
  if (own + 1 < dataRuns_.size()) mergeWithPrevious(own + 1);
  mergeWithPrevious(own);
}

void ItemStore::mergeWithPrevious(std::size_t at) {
  if (at == 0 || dataRuns_[at - 1].number != dataRuns_[at].number) return;
  dataRuns_.erase(dataRuns_.begin() + static_cast<std::ptrdiff_t>(at));
}

uint32_t ItemStore::intern(std::string_view data, DataTexts& texts) {
  // Files arrive folder by folder: most often the data is the last one seen.
  if (lastDataIs(data)) return static_cast<uint32_t>(datas_.size());
  auto found = dataNumberOf_.find(data);
  if (found != dataNumberOf_.end()) return found->second;
  datas_.push_back(&texts.hold(data));
  const auto number = static_cast<uint32_t>(datas_.size());
  dataNumberOf_.emplace(*datas_.back(), number);
  return number;
}

void ItemStore::letGoData(DataTexts& texts) {
  for (const std::string* text : datas_) texts.letGo(*text);
  datas_.clear();
  dataNumberOf_.clear();
}

}  // namespace qm::kernel
