#pragma once
// The sample-data seeder behind `dev_seed_test_data`: about a month of bakery-style activity
// (catalogue with stock, customers, production, orders with their lines, cash-book entries,
// credit payments and returns) added on top of whatever is stored, in one transaction. Sample
// categories, items and customers that exist already (same name, same phone) are reused. The
// returns are made by the return service and the credit payments by the credit payments a till
// makes, inside that transaction and a few days after their orders, in date order: so they pass
// the same checks, are priced and booked as real ones, and fall on the days the money figures
// count them.

#include <chrono>
#include <cstdint>

#include "db/pool.h"

namespace tillora {

struct SeedSummary {
    std::int64_t categories = 0;  // newly inserted
    std::int64_t items = 0;       // newly inserted
    std::int64_t customers = 0;   // newly inserted
    std::int64_t production = 0;
    std::int64_t orders = 0;
    std::int64_t cash_entries = 0;
    std::int64_t returns = 0;
};

struct SeedOptions {
    // The generator's starting state; the command uses the current Unix time in milliseconds, so
    // two runs differ.
    std::uint64_t seed = 0;
    // The local calendar date counted as today; no generated date is after it.
    std::chrono::sys_days today;
};

// Runs the whole seeding; any failure rolls everything back and throws CommandError with the
// database's message.
SeedSummary seed_sample_data(db::DbPool& pool, const SeedOptions& options);

}  // namespace tillora
