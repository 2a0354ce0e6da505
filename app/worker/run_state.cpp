/*
 * Guards one phase with a mutex, so a scan and a deletion are not granted together, and holds one
 * drop that arrives meanwhile. Ending a run takes that drop and enters Scanning under the same
 * lock, so no other request gets in between.
 */
#include "app/worker/run_state.h"

#include <utility>

namespace qm::app {

bool RunState::requestScan(DroppedPath path) {
  MutexLock lock(mutex_);
  if (phase_ != Phase::Idle) {
    waiting_ = std::move(path);
    return false;
  }
  phase_ = Phase::Scanning;
  return true;
}

std::optional<DroppedPath> RunState::finish() {
  std::optional<DroppedPath> next;
  // Swapping empties waiting_; a moved-from optional would still hold a value and run again.
  next.swap(waiting_);
  // Only the outer optional is tested, so a waiting drop without a path still runs.
  phase_ = next ? Phase::Scanning : Phase::Idle;
  return next;
}

std::optional<DroppedPath> RunState::finishScan() {
  MutexLock lock(mutex_);
  return finish();
}

void RunState::abandonScan() {
  MutexLock lock(mutex_);
  phase_ = Phase::Idle;
}

bool RunState::beginDeletion() {
  MutexLock lock(mutex_);
  if (phase_ != Phase::Idle) return false;
  phase_ = Phase::Deleting;
  return true;
}

std::optional<DroppedPath> RunState::finishDeletion() {
  MutexLock lock(mutex_);
  return finish();
}

bool RunState::active() const {
  MutexLock lock(mutex_);
  return phase_ != Phase::Idle;
}

void RunState::setListsRoot(std::string_view folder) {
  MutexLock lock(mutex_);
  listsRoot_ = std::string(folder);
}

std::string RunState::listsRoot() const {
  MutexLock lock(mutex_);
  return listsRoot_;
}

RunState& runState() {
  static RunState state;
  return state;
}

}  // namespace qm::app
