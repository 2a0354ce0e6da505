#include "platform/message_queue.h"

#include <deque>
#include <memory>
#include <unordered_map>

#include "base/mutex.h"

namespace qm::platform {
namespace {

struct Queue {
  Mutex mutex;
  std::deque<MessageRecord> messages GUARDED_BY(mutex);
};

class Registry {
 public:
  ThreadQueueId add(std::shared_ptr<Queue> queue) {
    MutexLock lock(mutex_);
    // The first ID is 1, so 0 names no queue.
    const ThreadQueueId id = ++lastId_;
    queues_.emplace(id, std::move(queue));
    return id;
  }
  void remove(ThreadQueueId id) {
    MutexLock lock(mutex_);
    queues_.erase(id);
  }
  // Shares ownership, so a poster that has found the queue can still lock it and append if its
  // thread ends meanwhile.
  std::shared_ptr<Queue> find(ThreadQueueId id) {
    MutexLock lock(mutex_);
    const auto found = queues_.find(id);
    return found == queues_.end() ? nullptr : found->second;
  }

 private:
  Mutex mutex_;
  ThreadQueueId lastId_ GUARDED_BY(mutex_) = 0;
  std::unordered_map<ThreadQueueId, std::shared_ptr<Queue>> queues_ GUARDED_BY(mutex_);
};

// Never destroyed: a detached thread may still be ending, and dropping its
// queue, while the process runs its exit-time destructors.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

// The calling thread's queue, registered for as long as the thread runs.
class ThreadQueue {
 public:
  ThreadQueue() : queue_(std::make_shared<Queue>()), id_(registry().add(queue_)) {}
  ~ThreadQueue() { registry().remove(id_); }
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  Queue& queue() { return *queue_; }
  ThreadQueueId id() const { return id_; }

 private:
  std::shared_ptr<Queue> queue_;
  ThreadQueueId id_;
};

ThreadQueue& threadQueue() {
  thread_local ThreadQueue instance;
  return instance;
}

// With first 0x30 and last 0x40, both ends pass and 0x41 does not. First 5 with last 0 lets
// nothing through, as the range is skipped only when both are 0.
bool passes(const MessageRecord& message, const MessageFilter& filter) {
  if (filter.window != 0 && message.window != filter.window) return false;
  if (filter.first == 0 && filter.last == 0) return true;
  return message.message >= filter.first && message.message <= filter.last;
}

}  // namespace

ThreadQueueId currentThreadQueue() { return threadQueue().id(); }

bool postThreadMessage(ThreadQueueId queue, const MessageRecord& message) {
  const auto target = registry().find(queue);
  if (!target) return false;
  MutexLock lock(target->mutex);
  target->messages.push_back(message);
  return true;
}

std::optional<MessageRecord> peekMessage(const MessageFilter& filter, bool remove) {
  Queue& queue = threadQueue().queue();
  MutexLock lock(queue.mutex);
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    if (!passes(*it, filter)) continue;
    // Copied before the erase, which destroys the element.
    const MessageRecord message = *it;
    if (remove) queue.messages.erase(it);
    return message;
  }
  return std::nullopt;
}

}  // namespace qm::platform
