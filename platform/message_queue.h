// Per-thread message queues, the port's own: any thread may post a message to
// a thread's queue; only the thread itself takes messages from it.
//
// A thread's queue exists from the first time the thread asks for it until the
// thread ends; messages still queued then are dropped.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/message_record.h"

namespace qm::platform {

using ThreadQueueId = std::uint64_t;

// The calling thread's queue, made on first use. Ids are never reused.
ThreadQueueId currentThreadQueue();

// Appends the message to the queue of thread `queue`. False when that thread's
// queue no longer exists (the thread has ended).
bool postThreadMessage(ThreadQueueId queue, const MessageRecord& message);

// Which messages a peek takes: window 0 takes messages for any window and
// those posted to the thread itself, another value only that window's; first
// and last both 0 take every message number, otherwise first..last inclusive.
struct MessageFilter {
  std::uintptr_t window = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// The first message in the calling thread's queue that passes the filter, in
// the order posted, or nothing when there is none. Never waits. With remove,
// the message is taken off the queue.
std::optional<MessageRecord> peekMessage(const MessageFilter& filter, bool remove);

}  // namespace qm::platform
