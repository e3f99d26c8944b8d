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

TEST(MallocArenas, SixteenThreadsAllocatingAtOnceShareTwoArenas) {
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
    EXPECT_LE(arenas, 2);
}

}  // namespace
}  // namespace tillora
