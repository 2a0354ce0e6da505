/*
 * Keeps a run's settings in a map in memory, under a mutex so that any thread may read or replace
 * one.
 */
#include "kernel/core/settings.h"

namespace qm::kernel {

std::optional<int32_t> RunSettings::integer(const std::string& name) {
  MutexLock lock(mutex_);
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void RunSettings::setInteger(const std::string& name, int32_t value) {
  MutexLock lock(mutex_);
  values_[name] = value;
}

}  // namespace qm::kernel
