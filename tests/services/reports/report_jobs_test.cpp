/*
 * Checks that a job makes its key known to the shared ReportJobs for as long as it lives, and that
 * its page count can be read and the job cancelled through that key.
 */
#include "services/reports/report_jobs.h"

#include <gtest/gtest.h>

#include "util/command_error.h"

namespace tillora {
namespace {

TEST(ReportJobs, AKeyIsKnownWhileItsJobLivesAndOnlyOnce) {
    ReportJobs jobs;
    EXPECT_EQ(jobs.pages("a"), std::nullopt);
    {
        ReportJobs::Job job(jobs, "a");
        job.progress().page_written();
        job.progress().page_written();
        EXPECT_EQ(jobs.pages("a"), 2u);
        EXPECT_EQ(jobs.pages("a "), std::nullopt);
        try {
            ReportJobs::Job twice(jobs, "a");
            FAIL() << "a second job under the same key";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), "A report is already running under this key");
        }
        // The refused second job must leave the first one's entry and count untouched.
        EXPECT_EQ(jobs.pages("a"), 2u);
    }
    EXPECT_EQ(jobs.pages("a"), std::nullopt);
    EXPECT_FALSE(jobs.cancel("a"));
}

TEST(ReportJobs, ACancelledJobStopsAtItsNextPage) {
    ReportJobs jobs;
    ReportJobs::Job job(jobs, "a");
    ReportJobs::Job other(jobs, "b");
    job.progress().page_written();
    EXPECT_TRUE(jobs.cancel("a"));
    // Cancelling only marks the job; the throw comes at its next page, which is not counted, so
    // the count stays 1.
    EXPECT_THROW(job.progress().page_written(), ReportCancelled);
    EXPECT_EQ(jobs.pages("a"), 1u);
    other.progress().page_written();
    EXPECT_EQ(jobs.pages("b"), 1u);
}

}  // namespace
}  // namespace tillora
