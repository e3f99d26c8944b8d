// Threads that allocate at the same time share the bounded arenas instead of each getting a new
// one that keeps its freed memory for ever.

#include "util/malloc_arenas.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tillora {
namespace {

// The number of arenas the C library's heap has made, from its own report.
int arena_count() {
    char* text = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, size);
    std::free(text);
    int count = 0;
    for (size_t at = xml.find("<heap nr="); at != std::string::npos;
         at = xml.find("<heap nr=", at + 1))
        ++count;
    return count;
}

// Bounds the arenas, lets sixteen threads allocate while all of them live, and reports how many
// arenas the heap then has.
void report_arenas_of_sixteen_threads() {
    bound_malloc_arenas();
    constexpr int k_threads = 16;
    std::barrier all_alive(k_threads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < k_threads; ++i) {
        threads.emplace_back([&all_alive] {
            std::vector<std::string> held(64, std::string(4096, 'x'));
            all_alive.arrive_and_wait();  // every thread has allocated while the others live
            all_alive.arrive_and_wait();
        });
    }
    all_alive.arrive_and_wait();
    const int arenas = arena_count();
    all_alive.arrive_and_wait();
    for (std::thread& thread : threads) thread.join();
    std::fprintf(stderr, "arenas: %d\n", arenas);
    std::exit(0);
}

// Arenas are never given back, so the ones earlier tests' threads made before any bound would
// count here: the threads run in a fresh copy of the test program, as at a program's start.
TEST(MallocArenas, SixteenThreadsAllocatingAtOnceShareTwoArenas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(report_arenas_of_sixteen_threads(), testing::ExitedWithCode(0), "arenas: [12]\n");
}

}  // namespace
}  // namespace tillora
