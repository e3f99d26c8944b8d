#include "services/reports/report_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "util/unicode_upper.h"
#include "util/utf8.h"

namespace tillora {

const ReportData& report_field(const ReportData& row, std::string_view key) {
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

std::string report_upper_text(const ReportData& row, std::string_view key,
                              std::string_view fallback) {
    return unicode_upper(report_text(row, key, fallback));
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
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return finite_number(number);
}

std::int64_t report_integer(const ReportData& row, std::string_view key) {
    const ReportData& value = report_field(row, key);
    if (!value.is_number_integer()) return 0;
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) return 0;
    return value.get<std::int64_t>();
}

std::string report_id(const ReportData& row, std::string_view key) {
    return fmt::format("#{}", report_integer(row, key));
}

std::string report_time(const ReportData& row, std::string_view key) {
    const ReportData& value = report_field(row, key);
    if (!value.is_string()) return "";
    const std::string_view text = value.get_ref<const std::string&>();
    // The first five characters after the separator, when there are five.
    auto five_after = [&](size_t separator) -> std::optional<std::string> {
        size_t end = separator + 1;
        for (int characters = 0; characters < 5; ++characters) {
            if (end >= text.size()) return std::nullopt;
            end += std::max<size_t>(1, utf8_sequence_length(text, end));
        }
        if (end > text.size()) return std::nullopt;
        return std::string(text.substr(separator + 1, end - separator - 1));
    };
    if (size_t t = text.find('T'); t != std::string::npos) {
        if (auto time = five_after(t)) return *time;
    }
    const size_t space = text.find(' ');
    if (space != std::string::npos && utf8_character_count(text) >= 12) {
        if (auto time = five_after(space)) return *time;
    }
    return "";
}

double report_sum(const ReportData& rows, std::string_view key) {
    double sum = 0;
    for (const ReportData& row : rows) sum += report_number(row, key);
    return sum;
}

double report_lenient_sum(const ReportData& rows, std::string_view key) {
    double sum = 0;
    for (const ReportData& row : rows) sum += report_lenient(row, key);
    return sum;
}

}  // namespace tillora
