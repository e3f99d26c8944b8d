#pragma once
// Ratios printed after the benchmark table: each bench file declares which of its runs it compares
// and the goal, and the one main of tillora-bench prints them all.

#include <string_view>
#include <vector>

namespace tillora::bench {

// A ratio of two runs' times, or, when `counter` is set, that counter of the numerator run (a
// ratio the run measured itself, such as its peak memory over its answer), divided by the same
// counter of the denominator run when one is named.
struct Ratio {
    std::string_view numerator;    // benchmark name, e.g. "BM_PoolAndRowReader"
    std::string_view denominator;  // the run it is measured against; may be empty with a counter
    std::string_view label;        // what the line says
    double goal;                   // the ratio should stay at or below this
    std::string_view counter = {};
};

// Registers a ratio; called from a static initialiser of the bench file.
bool add_ratio(Ratio ratio);

const std::vector<Ratio>& ratios();

}  // namespace tillora::bench
