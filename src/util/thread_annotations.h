#pragma once
// Marks, in a member's declaration, the mutex that guards it: the member is only read or written
// with that mutex held. GCC has no checker for such marks, so the mark compiles to nothing; it
// states the rule where a reader meets the member, and ThreadSanitizer (`make tsan`) catches a
// break of it in the concurrency tests.

#define TILLORA_GUARDED_BY(mutex)
