#pragma once
// The PDF reports being written now, each under the key that its page made for it, so that the
// page can ask how many pages are written and cancel the report while the command that writes it
// runs on another thread. A key is known from the moment its report starts (before it waits for
// the writer's turn) until it ends; asking about or cancelling an unknown key does nothing.
// Any thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "util/mutex.h"

namespace tillora {

// Thrown by a writer that finds its report cancelled; its temporary file goes with it.
struct ReportCancelled {};

// How far one report is, shared by its writer and the pages' questions.
class ReportProgress {
  public:
    // Called by the writer after each finished page: throws ReportCancelled when the report was
    // cancelled meanwhile, so the writer stops before it draws the next page.
    void page_written();
    std::uint32_t pages() const { return m_pages.load(std::memory_order_relaxed); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

  private:
    std::atomic<std::uint32_t> m_pages{0};
    std::atomic<bool> m_cancelled{false};
};

class ReportJobs {
  public:
    // A report's key, known for the life of this object. Throws CommandError for a key that is
    // already running.
    class Job {
      public:
        Job(ReportJobs& jobs, std::string key);
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        ReportProgress& progress() { return *m_progress; }

      private:
        ReportJobs& m_jobs;
        std::string m_key;
        std::shared_ptr<ReportProgress> m_progress;
    };

    // The pages written so far of the report running under the key; nullopt when none is.
    std::optional<std::uint32_t> pages(const std::string& key) const;
    // Answers whether a report was running under the key.
    bool cancel(const std::string& key);

  private:
    mutable Mutex m_mutex;
    std::map<std::string, std::shared_ptr<ReportProgress>> m_running TILLORA_GUARDED_BY(m_mutex);
};

}  // namespace tillora
