// A mutex and its scoped lock that Clang's thread-safety analysis knows
// (std::mutex carries no annotations): members marked GUARDED_BY(mutex_) may
// be touched only while a MutexLock on mutex_ lives.
#pragma once

#include <mutex>

#include "platform/thread_annotations.h"

namespace qm::platform {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace qm::platform
