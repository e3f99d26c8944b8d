#pragma once
// Marks that say which mutex guards a member and which mutex a function needs held, acquires or
// releases. Under clang they are its thread-safety attributes, which `make lint` checks with
// -Wthread-safety; GCC has no such checker, so there they compile to nothing and still state the
// rule where a reader meets the member. ThreadSanitizer (`make tsan`) catches a break of a rule at
// run time in the concurrency tests.

#if defined(__clang__)
#define TILLORA_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define TILLORA_THREAD_ATTRIBUTE(x)
#endif

// On a class: its objects are a lock that the marks below can name.
#define TILLORA_CAPABILITY(name) TILLORA_THREAD_ATTRIBUTE(capability(name))
// On a class: its objects hold a lock from construction until destruction or release.
#define TILLORA_SCOPED_CAPABILITY TILLORA_THREAD_ATTRIBUTE(scoped_lockable)
// On a member: read or written only with the mutex held.
#define TILLORA_GUARDED_BY(mutex) TILLORA_THREAD_ATTRIBUTE(guarded_by(mutex))
// On a function: called only with the mutexes held; it leaves them held.
#define TILLORA_REQUIRES(...) TILLORA_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
// On a function: called without the mutexes held, which it takes itself.
#define TILLORA_EXCLUDES(...) TILLORA_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// On a function: returns with the mutexes held (none named: the object's own).
#define TILLORA_ACQUIRE(...) TILLORA_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
// On a function: returns with the mutexes released (none named: the object's own).
#define TILLORA_RELEASE(...) TILLORA_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
// On a function: the capability is held after it returns, without being taken (a thread role).
#define TILLORA_ASSERT_CAPABILITY(x) TILLORA_THREAD_ATTRIBUTE(assert_capability(x))
