#include "services/reports/report_piece_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "services/reports/report_json_source.h"
#include "services/reports/report_values.h"
#include "util/calendar_date.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// A server from before the pieces answers the whole range's object to every piece.
constexpr std::string_view k_old_server =
    "The server terminal answers no report pieces: update it to this version of Tillora Manager";

std::size_t count_of(const ReportData& counts, std::string_view key) {
    const std::int64_t count = report_integer(counts, key);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace

ReportPieceSource::ReportPieceSource(ReportFetch fetch, std::string start, std::string end,
                                     int span_days)
    : m_fetch(std::move(fetch)),
      m_start(std::move(start)),
      m_end(std::move(end)),
      m_span_days(span_days) {}

ReportData ReportPieceSource::fetch(std::string_view piece, std::string_view start,
                                    std::string_view end) const {
    return m_fetch(
        fmt::format("/api/reports/data/range?start={}&end={}&piece={}", start, end, piece));
}

template <class Section>
void ReportPieceSource::each_piece(const ReportRowSink<typename Section::Row>& sink) {
    const std::string_view list = Section::key;
    const bool in_spans = Section::in_spans;
    const auto first = calendar_day(m_start);
    auto last = calendar_day(m_end);
    if (!first || !last) throw CommandError(std::string(k_invalid_date));
    const auto span = std::chrono::days(in_spans ? m_span_days : 0);
    while (*last >= *first) {
        const auto span_start = in_spans ? std::max(*first, *last - span + std::chrono::days(1))
                                         : *first;
        ReportData piece = ReportData::object();
        ReportData& rows = piece[std::string(list)] =
            fetch(list, calendar_date_text(span_start), calendar_date_text(*last));
        if (!rows.is_array()) throw CommandError(std::string(k_old_server));
        ReportJsonSource(piece).rows<Section>(sink);
        last = span_start - std::chrono::days(1);
    }
}

const ReportData& ReportPieceSource::whole(std::string_view piece,
                                           std::optional<ReportData>& kept) {
    if (!kept) {
        ReportData answer = fetch(piece, m_start, m_end);
        if (!answer.is_object()) throw CommandError(std::string(k_old_server));
        kept = ReportData{{std::string(piece), std::move(answer)}};
    }
    return *kept;
}

std::string ReportPieceSource::business_name() {
    return ReportJsonSource(whole("settings", m_settings)).business_name();
}

std::string ReportPieceSource::currency() {
    return ReportJsonSource(whole("settings", m_settings)).currency();
}

BookFigures ReportPieceSource::figures() {
    return ReportJsonSource(whole("figures", m_figures)).figures();
}

void ReportPieceSource::walk(const ReportSink& sink) {
    with_section(sink,
                 [&]<class Section>(Section, const auto& typed) { each_piece<Section>(typed); });
}

std::size_t ReportPieceSource::cash_entries() {
    return count_of(report_field(whole("counts", m_counts), "counts"), CashSection::key);
}

ReportCounts ReportPieceSource::counts() {
    const ReportData& counts = report_field(whole("counts", m_counts), "counts");
    ReportCounts result;
    for_each_section([&]<class Section>(Section) {
        if constexpr (Section::count != nullptr) {
            result.*Section::count = count_of(counts, Section::key);
        }
    });
    result.cash_in = count_of(counts, "cashIn");
    result.cash_out = count_of(counts, "cashOut");
    return result;
}

}  // namespace tillora
