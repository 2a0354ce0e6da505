// Hand-offs that ThreadSanitizer cannot see by itself. When one thread hands
// memory to another through a library built without ThreadSanitizer (Qt's
// event queue, whose mutex is invisible to it), the sanitizer sees the two
// threads' accesses as unordered. Marking the hand-off on both sides orders
// them again, and only them: whatever else the two threads do to the same
// memory is still checked.
//
//   sender:    build the message; handOffSent(message); queue it
//   receiver:  take it off the queue; handOffReceived(message); read it
//
// The token is any address both sides know, normally the message itself. In
// a ThreadSanitizer build these are its release and acquire on that address;
// in any other build they do nothing.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QM_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(QM_THREAD_SANITIZER)
#define QM_THREAD_SANITIZER 1
#endif

#if defined(QM_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace qm {

// After the sender's last write to what goes with `token`, before it is queued.
inline void handOffSent([[maybe_unused]] const void* token) {
#if defined(QM_THREAD_SANITIZER)
  __tsan_release(const_cast<void*>(token));
#endif
}

// On the receiving thread, before its first access to what came with `token`.
inline void handOffReceived([[maybe_unused]] const void* token) {
#if defined(QM_THREAD_SANITIZER)
  __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace qm
