#include "kernel/core/data_texts.h"

namespace qm::kernel {

const std::string& DataTexts::hold(std::string_view data) {
  auto found = kept_.find(data);
  if (found == kept_.end()) {
    auto text = std::make_unique<const std::string>(data);
    const std::string_view key = *text;
    found = kept_.emplace(key, Kept{std::move(text), 0}).first;
  }
  ++found->second.holders;
  return *found->second.text;
}

void DataTexts::letGo(const std::string& text) {
  const auto found = kept_.find(text);
  if (found == kept_.end() || found->second.text.get() != &text) return;
  if (--found->second.holders == 0) kept_.erase(found);
}

}  // namespace qm::kernel
