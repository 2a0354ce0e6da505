// Clang's thread-safety analysis (-Wthread-safety, on in the tsan preset):
// these say which mutex guards a member and which mutex a function needs or
// takes, and the compiler checks every access against them. Other compilers
// see nothing.
#pragma once

#if defined(__clang__)
#define QM_THREAD_ANNOTATION(attribute) __attribute__((attribute))
#else
#define QM_THREAD_ANNOTATION(attribute)
#endif

// A type that is a lock (the string names its kind in the diagnostics).
#define CAPABILITY(kind) QM_THREAD_ANNOTATION(capability(kind))
// An object that holds a lock for its lifetime.
#define SCOPED_CAPABILITY QM_THREAD_ANNOTATION(scoped_lockable)
// A member read or written only with the mutex held.
#define GUARDED_BY(mutex) QM_THREAD_ANNOTATION(guarded_by(mutex))
// A function called only with the mutexes held.
#define REQUIRES(...) QM_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes, or lets go of, the mutexes (none named: `this`).
#define ACQUIRE(...) QM_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QM_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function called only without the mutexes held (it takes them itself).
#define EXCLUDES(...) QM_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that checks that the calling thread holds the capability (a
// role such as a list's one writer, which no scope acquires); the analysis
// takes it as held for the rest of the caller's scope.
#define ASSERT_CAPABILITY(...) QM_THREAD_ANNOTATION(assert_capability(__VA_ARGS__))
// A function the analysis does not check (it cannot see the lock its caller holds).
#define NO_THREAD_SAFETY_ANALYSIS QM_THREAD_ANNOTATION(no_thread_safety_analysis)
