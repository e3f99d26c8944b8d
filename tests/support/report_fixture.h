#pragma once
// A small shop's report days in a database, for the report data and report file tests.

#include "db/pool.h"

namespace tillora::testing {

// Two items (one with a fractional stock, one without a stock row), a customer, and activity on
// 2024-05-16 and 2024-05-17 with creation times that differ from the business dates' order.
void seed_report_days(db::DbPool& pool);

}  // namespace tillora::testing
