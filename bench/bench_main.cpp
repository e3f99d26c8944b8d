// The one entry point of tillora-bench: the usual console table, then every registered ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "ratio_report.h"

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
        for (const Run& run : runs) m_time[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : ratios()) {
            const auto numerator = m_time.find(std::string(ratio.numerator));
            const auto denominator = m_time.find(std::string(ratio.denominator));
            if (numerator == m_time.end() || denominator == m_time.end() || denominator->second <= 0) continue;
            std::printf("%.*s: %.2f (goal: at most %.2f)\n", static_cast<int>(ratio.label.size()), ratio.label.data(),
                        numerator->second / denominator->second, ratio.goal);
        }
    }

private:
    std::map<std::string, double> m_time;
};

}  // namespace
}  // namespace tillora::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tillora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
