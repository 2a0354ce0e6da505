// The test window's event routines replaced by recorders: each call the view
// raises is kept with its arguments, the thread it came on and whether the
// window's left list existed by then, for a view's tests to check.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/core/cells.h"
#include "kernel/core/runtime.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel::testing {

struct Call {
  uint32_t cell;
  std::vector<qm_cell> args;
  std::string text;
  bool onMainThread;
  bool listExisted;
};
inline std::vector<Call> calls;
inline std::thread::id mainThread;

template <uint32_t Cell>
void record(uint32_t count, const qm_cell* args) {
  Call call{Cell, {args, args + count}, {}, std::this_thread::get_id() == mainThread, false};
  if (count == 1 && args[0].tag == QM_TAG_TEXT) call.text = Arguments(count, args).text(0);
  call.listExisted = Runtime::current()->view().unitWidget(kLeftList) != nullptr;
  calls.push_back(std::move(call));
}

// Starts a fresh record, with the calling thread as the window's.
inline void recordEvents(TestCode& code) {
  mainThread = std::this_thread::get_id();
  calls.clear();
  code.set(kStartUpCell, record<kStartUpCell>);
  code.set(kContextMenuCell, record<kContextMenuCell>);
  code.set(kButtonCell, record<kButtonCell>);
  code.set(kDropCell, record<kDropCell>);
  code.set(kClearCell, record<kClearCell>);
}

}  // namespace qm::kernel::testing
