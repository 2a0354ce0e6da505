// Settings a program keeps from one run to the next: integers by name (the
// names are the program's own, in plain ASCII). The shipped views keep them where the
// desktop keeps a user's settings (settings_qt.cpp, settings_win32.cpp); a
// run without a window system keeps them for that run alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/mutex.h"

namespace qm::kernel {

class Settings {
 public:
  virtual ~Settings() = default;
  // Any thread.
  virtual std::optional<int32_t> integer(const std::string& name) = 0;
  virtual void setInteger(const std::string& name, int32_t value) = 0;
};

// Kept in memory, for this run only.
class RunSettings final : public Settings {
 public:
  std::optional<int32_t> integer(const std::string& name) override EXCLUDES(mutex_);
  void setInteger(const std::string& name, int32_t value) override EXCLUDES(mutex_);

 private:
  Mutex mutex_;
  std::map<std::string, int32_t> values_ GUARDED_BY(mutex_);
};

// The user's own settings of this program, as the view's system keeps them.
std::unique_ptr<Settings> userSettings();

}  // namespace qm::kernel
