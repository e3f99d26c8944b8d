#include "services/reports/report_json_source.h"

#include "db/records/settings_records.h"
#include "services/reports/report_values.h"

namespace tillora {
namespace {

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

template <class Section>
typename Section::Row row_of(const ReportData& data) {
    typename Section::Row row{};
    const FieldReader reader{data, Section::numeric_texts};
    std::apply(
        [&](const auto&... fields) { (reader.read(fields.name, row.*(fields.member)), ...); },
        db::record_fields<typename Section::Row>);
    return row;
}

}  // namespace

std::string ReportJsonSource::business_name() {
    return db::business_name_of(json(report_field(m_report, "settings")));
}

std::string ReportJsonSource::currency() {
    return report_text(report_field(m_report, "settings"), "currency", "PKR");
}

BookFigures ReportJsonSource::figures() {
    const ReportData& figures = report_field(m_report, "figures");
    return {report_lenient(figures, "net_sales"), report_lenient(figures, "tax_collected"),
            report_lenient(figures, "cost_of_goods"), report_lenient(figures, "gross_profit")};
}

void ReportJsonSource::walk(const ReportSink& sink) {
    with_section(sink, [&]<class Section>(Section, const auto& typed) {
        for (const ReportData& row : report_list(m_report, Section::key)) {
            typed(row_of<Section>(row));
        }
    });
}

ReportCounts ReportJsonSource::counts() {
    ReportCounts counts;
    for_each_section([&]<class Section>(Section) {
        if constexpr (Section::count != nullptr) {
            counts.*Section::count = report_list(m_report, Section::key).size();
        }
    });
    cash(CashSide::in, [&](const db::ReportCashRow&) { ++counts.cash_in; });
    cash(CashSide::out, [&](const db::ReportCashRow&) { ++counts.cash_out; });
    return counts;
}

std::size_t ReportJsonSource::cash_entries() {
    return report_list(m_report, CashSection::key).size();
}

}  // namespace tillora
