#include "util/malloc_arenas.h"

#include <malloc.h>

namespace tillora {
namespace {

// Two arenas keep two threads from waiting on each other's allocations; the workers' answers are
// built in them one after another.
constexpr int k_malloc_arenas = 2;

}  // namespace

void bound_malloc_arenas() { mallopt(M_ARENA_MAX, k_malloc_arenas); }

}  // namespace tillora
