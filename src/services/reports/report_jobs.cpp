/*
 * Keeps the running reports by key, so that other threads can read a report's page count or ask it
 * to stop. A Job enters its key when built and removes it when destroyed; cancelling only sets a
 * flag, which the writer meets at its next finished page.
 */
#include "services/reports/report_jobs.h"

#include "util/command_error.h"

namespace tillora {

void ReportProgress::page_written() {
    // Checked before counting, so the page at which the cancel is noticed is not counted.
    if (m_cancelled.load(std::memory_order_relaxed)) throw ReportCancelled{};
    m_pages.fetch_add(1, std::memory_order_relaxed);
}

ReportJobs::Job::Job(ReportJobs& jobs, std::string key)
    : m_jobs(jobs), m_key(std::move(key)), m_progress(std::make_shared<ReportProgress>()) {
    const MutexLock lock(m_jobs.m_mutex);
    // A taken key leaves the map unchanged, and a constructor that throws runs no destructor, so
    // the report already running keeps its entry.
    if (!m_jobs.m_running.emplace(m_key, m_progress).second) {
        throw CommandError("A report is already running under this key");
    }
}

ReportJobs::Job::~Job() {
    const MutexLock lock(m_jobs.m_mutex);
    m_jobs.m_running.erase(m_key);
}

std::optional<std::uint32_t> ReportJobs::pages(const std::string& key) const {
    const MutexLock lock(m_mutex);
    const auto found = m_running.find(key);
    if (found == m_running.end()) return std::nullopt;
    return found->second->pages();
}

bool ReportJobs::cancel(const std::string& key) {
    const MutexLock lock(m_mutex);
    const auto found = m_running.find(key);
    if (found == m_running.end()) return false;
    found->second->cancel();
    return true;
}

}  // namespace tillora
