#pragma once
// The cores this whole process keeps busy over a stretch of wall time, clients and servers
// together: a server that answers slowly while using little processor time is waiting, not
// working.

#include <time.h>

#include <chrono>

namespace tillora::bench {

class ProcessCpu {
  public:
    ProcessCpu() : m_cpu_start(cpu_seconds()), m_wall_start(std::chrono::steady_clock::now()) {}

    // Processor seconds per wall second since construction.
    double cores() const {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall_start).count();
        return wall > 0 ? (cpu_seconds() - m_cpu_start) / wall : 0;
    }

  private:
    static double cpu_seconds() {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    double m_cpu_start;
    std::chrono::steady_clock::time_point m_wall_start;
};

}  // namespace tillora::bench
