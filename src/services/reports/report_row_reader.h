#pragma once
// How one row of report data reads as its section's record, through the record's field list: a
// missing key, a null or a value of another type takes the field's default (no text, 0); the
// sections that say so (orders, returns) also take money sent as numeric texts ("12.50").

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "services/reports/report_data.h"
#include "services/reports/report_section_list.h"
#include "services/reports/report_values.h"

namespace tillora {
namespace detail {

// How a field reads from a row of report data; `numeric_texts` lets a real take a numeric text.
struct FieldReader {
    const ReportData& row;
    bool numeric_texts;

    void read(std::string_view key, std::int64_t& out) const { out = report_integer(row, key); }
    void read(std::string_view key, std::optional<std::int64_t>& out) const {
        if (report_field(row, key).is_null()) return;
        out = report_integer(row, key);
    }
    void read(std::string_view key, double& out) const {
        out = numeric_texts ? report_lenient(row, key) : report_number(row, key);
    }
    void read(std::string_view key, std::optional<double>& out) const {
        if (report_field(row, key).is_null()) return;
        read(key, out.emplace());
    }
    void read(std::string_view key, std::string& out) const { out = report_text(row, key); }
    void read(std::string_view key, db::OptText& out) const {
        const ReportData& value = report_field(row, key);
        if (value.is_string()) out = value.get<std::string>();
    }
};

}  // namespace detail

// The section's row read from one row of report data.
template <class Section>
typename Section::Row report_row(const ReportData& data) {
    using detail::FieldReader;
    typename Section::Row row{};
    const FieldReader reader{data, Section::numeric_texts};
    std::apply(
        [&](const auto&... fields) { (reader.read(fields.name, row.*(fields.member)), ...); },
        db::record_fields<typename Section::Row>);
    return row;
}

}  // namespace tillora
