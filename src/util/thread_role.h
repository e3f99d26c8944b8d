#pragma once
// A thread's role as a capability clang's -Wthread-safety can follow (`make lint`): a function
// marked TILLORA_REQUIRES(main_thread_role) may be called only where the role is held, and one
// marked TILLORA_EXCLUDES(main_thread_role) never there. The role is held from the places that
// the role's thread enters our code (the program's start, a GTK callback, work handed to the main
// loop), each of which says so with `main_thread_role.enter()`. Under GCC the marks compile to
// nothing and `enter()` does nothing.

#include "util/thread_annotations.h"

namespace tillora {

class TILLORA_CAPABILITY("thread role") ThreadRole {
  public:
    // States that the calling code runs in this role, up to the end of its scope.
    void enter() const TILLORA_ASSERT_CAPABILITY(this) {}
};

// The GTK main thread: every GTK and WebKit object is made and called there.
inline constexpr ThreadRole main_thread_role;

}  // namespace tillora
