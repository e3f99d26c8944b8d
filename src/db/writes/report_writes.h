#pragma once
// The writes of the report history, the work list of the Drive sync: a day's Excel report is
// recorded pending, and the sync marks it uploaded.

#include <cstdint>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// Regenerating a day replaces its row, so an uploaded day becomes pending again.
void record_day_report(Connection& connection, std::string_view date, std::string_view file_path);

void mark_report_uploaded(Connection& connection, std::int64_t id);

}  // namespace tillora::db
