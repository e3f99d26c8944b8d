#pragma once
// The C library's heap gives a thread that finds every arena busy a new arena, up to eight per
// processor, and keeps each arena's freed memory for later: a program that answers many requests
// on many threads grows by the arenas its busiest moments made (349 MB after 200,000 requests,
// where one arena stays under 72 MB). Each program bounds them first thing, before any thread
// starts.

namespace tillora {

void bound_malloc_arenas();

}  // namespace tillora
