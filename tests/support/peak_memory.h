#pragma once
// The process's peak resident memory during a measurement, above its level at the start: the
// kernel's high-water mark (VmHWM), reset when the measurement starts by writing 5 to
// /proc/self/clear_refs. Freed heap is handed back first, so memory that earlier runs left behind
// is not mistaken for room the measured run did not need.

#include <malloc.h>

#include <fstream>
#include <string>

namespace tillora::testing {

class PeakMemory {
  public:
    PeakMemory() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start_kb = status_kb("VmRSS:");
    }

    // Bytes above the start at the highest point so far.
    double bytes() const { return (status_kb("VmHWM:") - m_start_kb) * 1024.0; }

    // A line of /proc/self/status in kB, as "VmRSS:"; 0 when the line is missing.
    static double status_kb(const std::string& key) {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word) {
            if (word == key) {
                double kb = 0;
                status >> kb;
                return kb;
            }
        }
        return 0;
    }

  private:
    double m_start_kb = 0;
};

}  // namespace tillora::testing
