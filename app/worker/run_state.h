// One run at a time. A run is a worker scanning and classifying a dropped
// folder, or the deletion handler working on the lists; while one is active
// no handler may change the lists, the globals or the folders it uses. A drop
// that arrives meanwhile waits, and runs when the active run ends; only the
// latest waiting drop is kept.
//
// This state is the application's own, not the runtime's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/mutex.h"

namespace qm::app {

// A dropped path as the drop object delivered it, byte for byte; none when
// the dropped item's path has no form in the runtime's code page.
using DroppedPath = std::optional<std::string>;

class RunState {
 public:
  // A drop: true when the caller is to start a scan of `path` now; otherwise
  // the path waits.
  bool requestScan(DroppedPath path);
  // A scan ends: the waiting path that runs next (the run stays active), or
  // none, and the state is idle.
  std::optional<DroppedPath> finishScan();
  // The scan could not start: the state is idle again.
  void abandonScan();

  // The deletion handler: false while another run is active.
  bool beginDeletion();
  // The deletion ends: the waiting path to scan next (the caller starts it),
  // or none, and the state is idle.
  std::optional<DroppedPath> finishDeletion();

  bool active() const;

  // The folder whose run filled the lists: deletions stay under it.
  void setListsRoot(std::string_view folder);
  std::string listsRoot() const;

 private:
  enum class Phase { Idle, Scanning, Deleting };

  std::optional<DroppedPath> finish() REQUIRES(mutex_);

  mutable Mutex mutex_;
  Phase phase_ GUARDED_BY(mutex_) = Phase::Idle;
  std::optional<DroppedPath> waiting_ GUARDED_BY(mutex_);
  std::string listsRoot_ GUARDED_BY(mutex_);
};

RunState& runState();

}  // namespace qm::app
