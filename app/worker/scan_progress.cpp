#include "app/worker/scan_progress.h"

#include "app/bound_cells.h"
#include "app/units.h"

namespace qm::app {

namespace {

constexpr auto kShowEvery = std::chrono::milliseconds(250);
constexpr int64_t kFilesBetweenLooks = 64;

// The progress of the one scan that runs (on the worker thread).
thread_local ScanProgress* activeProgress = nullptr;

}  // namespace

ScanProgress::ScanProgress() : plainCaption_(windowCaption()) { activeProgress = this; }

ScanProgress::~ScanProgress() {
  activeProgress = nullptr;
  setWindowCaption(plainCaption_.data());
}

void ScanProgress::fileFound(std::string_view folder) {
  if (activeProgress != nullptr) activeProgress->count(folder);
}

void ScanProgress::count(std::string_view folder) {
  ++files_;
  // The clock is read every so many files: a million files take a second or two.
  if (files_ > 1 && files_ % kFilesBetweenLooks != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (files_ > 1 && now - shownAt_ < kShowEvery) return;
  shownAt_ = now;
  const Text figure = integerText(files_);
  const Text caption = joinTexts({plainCaption_.view(), constText(Cell::ConstProgressPrefix),
                                  figure.view(), constText(Cell::ConstProgressSuffix), folder});
  setWindowCaption(caption.data());
}

}  // namespace qm::app
