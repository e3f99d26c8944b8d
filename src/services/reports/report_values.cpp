/*
 * Reads single values out of JSON report rows without throwing on a missing key or a wrong type.
 * The readings go through report_field, which yields a JSON null when there is nothing to find,
 * and the type checks then turn that null into the default.
 */
#include "services/reports/report_values.h"

#include <charconv>
#include <cmath>

namespace tillora {

const ReportData& report_field(const ReportData& row, std::string_view key) {
    // Static, because the function returns a reference that must outlive the call; a found value
    // is instead a reference into the row and lives only as long as it.
    static const ReportData null_value;
    if (!row.is_object()) return null_value;
    auto found = row.find(key);
    return found == row.end() ? null_value : *found;
}

const ReportData& report_list(const ReportData& report, std::string_view key) {
    static const ReportData empty = ReportData::array();
    const ReportData& value = report_field(report, key);
    return value.is_array() ? value : empty;
}

std::string report_text(const ReportData& row, std::string_view key, std::string_view fallback) {
    const ReportData& value = report_field(row, key);
    return value.is_string() ? value.get<std::string>() : std::string(fallback);
}

double finite_number(double value) { return std::isfinite(value) ? value : 0.0; }

double report_number(const ReportData& row, std::string_view key) {
    const ReportData& value = report_field(row, key);
    return value.is_number() ? finite_number(value.get<double>()) : 0;
}

double report_lenient(const ReportData& row, std::string_view key) {
    const ReportData& value = report_field(row, key);
    if (!value.is_string()) return report_number(row, key);
    std::string_view text = value.get_ref<const std::string&>();
    // from_chars accepts no leading plus, so "+5" is read as "5"; "+-5" keeps its plus and
    // therefore counts 0.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12.50" reads as 12.5, but "12,50" stops at the comma and
    // counts 0.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    // from_chars also reads "inf" and "nan", which become 0 here.
    return finite_number(number);
}

std::int64_t report_integer(const ReportData& row, std::string_view key) {
    const ReportData& value = report_field(row, key);
    if (!value.is_number_integer()) return 0;
    // A larger unsigned value would turn negative in the conversion below.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) return 0;
    return value.get<std::int64_t>();
}

}  // namespace tillora
