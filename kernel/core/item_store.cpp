#include "kernel/core/item_store.h"

namespace qm::kernel {

void ItemStore::append(std::string_view text) {
  textBytes_.insert(textBytes_.end(), text.begin(), text.end());
  textEnds_.push_back(textBytes_.size());
  dataNumbers_.push_back(0);
}

std::string_view ItemStore::text(std::size_t index) const {
  const uint64_t begin = index == 0 ? 0 : textEnds_[index - 1];
  return {textBytes_.data() + begin, static_cast<std::size_t>(textEnds_[index] - begin)};
}

std::string_view ItemStore::data(std::size_t index) const {
  const uint32_t number = dataNumbers_[index];
  return number == 0 ? std::string_view() : std::string_view(*datas_[number - 1]);
}

void ItemStore::setData(std::size_t index, std::string_view data) {
  dataNumbers_[index] = intern(data);
}

uint32_t ItemStore::intern(std::string_view data) {
  // Files arrive folder by folder: most often the data is the last one seen.
  if (!datas_.empty() && *datas_.back() == data) return static_cast<uint32_t>(datas_.size());
  auto found = dataNumberOf_.find(data);
  if (found != dataNumberOf_.end()) return found->second;
  datas_.push_back(std::make_unique<const std::string>(data));
  const auto number = static_cast<uint32_t>(datas_.size());
  dataNumberOf_.emplace(*datas_.back(), number);
  return number;
}

}  // namespace qm::kernel
