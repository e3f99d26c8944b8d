#pragma once
// Ratios printed after the benchmark table: each bench file declares which of its runs it compares
// and the goal, and the one main of tillora-bench prints them all.

#include <string_view>
#include <vector>

namespace tillora::bench {

struct Ratio {
    std::string_view numerator;    // benchmark name, e.g. "BM_PoolAndRowReader"
    std::string_view denominator;  // the run it is measured against
    std::string_view label;        // what the line says
    double goal;                   // the ratio should stay at or below this
};

// Registers a ratio; called from a static initialiser of the bench file.
bool add_ratio(Ratio ratio);

const std::vector<Ratio>& ratios();

}  // namespace tillora::bench
