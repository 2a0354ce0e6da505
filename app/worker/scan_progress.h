// While a scan runs, the window caption shows how many files were found so
// far and the folder being scanned, a few times a second; when the run ends
// the plain caption returns.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "app/text/text.h"

namespace qm::app {

class ScanProgress {
 public:
  // Notes the plain caption; from now on fileFound() reports to this object.
  ScanProgress();
  // Puts the plain caption back.
  ~ScanProgress();
  ScanProgress(const ScanProgress&) = delete;
  ScanProgress& operator=(const ScanProgress&) = delete;

  // A file was listed in `folder`. Does nothing when no scan shows progress.
  static void fileFound(std::string_view folder);

 private:
  void count(std::string_view folder);

  Text plainCaption_;
  int64_t files_ = 0;
  std::chrono::steady_clock::time_point shownAt_{};
};

}  // namespace qm::app
