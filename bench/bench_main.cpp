// The one entry point of tillora-bench: the usual console table, then every registered ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ratio_report.h"
#include "util/malloc_arenas.h"

namespace tillora::bench {

std::vector<Ratio>& ratio_list() {
    static std::vector<Ratio> list;
    return list;
}

bool add_ratio(Ratio ratio) {
    ratio_list().push_back(ratio);
    return true;
}

const std::vector<Ratio>& ratios() { return ratio_list(); }

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || !counts_for_goal(run)) continue;
            const std::string name = goal_name(run);
            m_time[name] = run.GetAdjustedRealTime();
            for (const auto& [counter_name, counter] : run.counters)
                m_counter[name + ":" + counter_name] = counter.value;
        }
    }
    // Every goal gets its line: a figure over its goal says so, and a goal whose runs did not run
    // (filtered out, or failed) says that rather than vanish.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : ratios()) {
            const auto label = static_cast<int>(ratio.label.size());
            const std::optional<double> value = ratio_value(ratio);
            if (!value) {
                std::printf("%.*s: not measured (goal: at most %.2f)\n", label, ratio.label.data(),
                            ratio.goal);
                continue;
            }
            std::printf("%.*s: %.2f (goal: at most %.2f)%s\n", label, ratio.label.data(), *value,
                        ratio.goal, *value > ratio.goal ? " MISSED" : "");
        }
    }

  private:
    // Under --benchmark_repetitions a run's name comes once for each repetition and again for
    // each aggregate (mean, median, stddev, cv), all under one name: the median, reported last,
    // stands for the run, and the spreads, which are no times, are passed over.
    static bool counts_for_goal(const Run& run) {
        return run.run_type != Run::RT_Aggregate || run.aggregate_name == "median";
    }

    // A goal names its run without the fixed iteration count the run's own name carries.
    static std::string goal_name(const Run& run) {
        benchmark::BenchmarkName name = run.run_name;
        name.iterations.clear();
        return name.str();
    }

    std::optional<double> ratio_value(const Ratio& ratio) const {
        if (!ratio.counter.empty()) {
            const std::optional<double> numerator = counter_of(ratio.numerator, ratio.counter);
            if (ratio.denominator.empty() || !numerator) return numerator;
            const std::optional<double> denominator = counter_of(ratio.denominator, ratio.counter);
            if (!denominator || *denominator <= 0) return std::nullopt;
            return *numerator / *denominator;
        }
        const auto numerator = m_time.find(std::string(ratio.numerator));
        const auto denominator = m_time.find(std::string(ratio.denominator));
        if (numerator == m_time.end() || denominator == m_time.end() || denominator->second <= 0)
            return std::nullopt;
        return numerator->second / denominator->second;
    }

    std::optional<double> counter_of(std::string_view run, std::string_view counter) const {
        const auto found = m_counter.find(std::string(run) + ":" + std::string(counter));
        return found == m_counter.end() ? std::nullopt : std::optional<double>(found->second);
    }

    std::map<std::string, double> m_time;
    std::map<std::string, double> m_counter;  // by "benchmark:counter"
};

}  // namespace
}  // namespace tillora::bench

int main(int argc, char** argv) {
    // The heap as the program has it, so that its costs are in the figures.
    tillora::bound_malloc_arenas();
    benchmark::Initialize(&argc, argv);
    tillora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
