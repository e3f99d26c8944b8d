#pragma once
// Readings of the rows of report data, as the report model takes them (report_json_source.h).
// They are lenient: a missing key, a null or a value of another type takes the reading's default
// (a default text or 0), so report data from a LAN server can never fail a report. A value that
// is not a finite number counts 0, so that every figure can be written.

#include <cstdint>
#include <string>
#include <string_view>

#include "services/reports/report_data.h"

namespace tillora {

// The value under the key, or null when the row is not an object or lacks the key.
const ReportData& report_field(const ReportData& row, std::string_view key);

// The list under the key, or an empty list for anything else.
const ReportData& report_list(const ReportData& report, std::string_view key);

// The string under the key (an empty one included), otherwise the fallback.
std::string report_text(const ReportData& row, std::string_view key,
                        std::string_view fallback = "");

double finite_number(double value);
// Any JSON number; 0 for anything else.
double report_number(const ReportData& row, std::string_view key);
// A number, or a text that reads whole as a decimal number ("12.50"); anything else is 0.
double report_lenient(const ReportData& row, std::string_view key);
// A JSON integer that fits 64 signed bits; 0 for anything else (a whole fraction included).
std::int64_t report_integer(const ReportData& row, std::string_view key);

}  // namespace tillora
