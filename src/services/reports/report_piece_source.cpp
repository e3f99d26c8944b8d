/*
 * Answers the report model's questions with one GET per piece of the range. Lists go through
 * list(), which parses and hands on each row while the answer is still arriving and keeps none of
 * them. The settings, figures and counts go through whole(), which keeps the first good answer in
 * its member and lets later calls read that. Both paths turn unreadable JSON into a CommandError.
 */
#include "services/reports/report_piece_source.h"

#include <fmt/format.h>

#include <utility>

#include "services/reports/report_json_source.h"
#include "services/reports/report_row_reader.h"
#include "services/reports/report_values.h"
#include "util/command_error.h"
#include "util/json_array_reader.h"
#include "util/untrusted_json.h"

namespace tillora {
namespace {

// A server from before the pieces answers the whole range's object to every piece.
constexpr std::string_view k_old_server =
    "The server terminal answers no report pieces: update it to this version of Tillora Manager";
constexpr std::string_view k_undecodable = "JSON parse error: error decoding response body";

// A negative count becomes 0, since casting -1 to size_t would give the largest value there is.
std::size_t count_of(const ReportData& counts, std::string_view key) {
    const std::int64_t count = report_integer(counts, key);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

ReportData parsed(std::string_view text) {
    try {
        return parse_untrusted_ordered_json(text);
    } catch (const UntrustedJsonError&) {
        throw CommandError(std::string(k_undecodable));
    }
}

}  // namespace

ReportPieceSource::ReportPieceSource(ReportFetch fetch, std::string start, std::string end)
    : m_fetch(std::move(fetch)), m_start(std::move(start)), m_end(std::move(end)) {}

std::string ReportPieceSource::path(std::string_view piece) const {
    return fmt::format("/api/reports/data/range?start={}&end={}&piece={}", m_start, m_end, piece);
}

template <class Section>
void ReportPieceSource::list(const ReportRowSink<typename Section::Row>& sink) {
    // Rows reach the sink before the end of the answer is known, so an error thrown below can come
    // after some rows were already handed on.
    JsonArrayReader reader(
        [&](std::string_view element) { sink(report_row<Section>(parsed(element))); });
    try {
        m_fetch(path(Section::key), [&](std::string_view part) { reader.feed(part); });
    } catch (const JsonArrayError&) {
        if (reader.not_an_array()) throw CommandError(std::string(k_old_server));
        throw CommandError(std::string(k_undecodable));
    }
    // An answer cut between two rows breaks no JSON rule on the way, so the closing bracket is
    // checked once the fetch is over.
    if (!reader.closed()) throw CommandError(std::string(k_undecodable));
}

const ReportData& ReportPieceSource::whole(std::string_view piece,
                                           std::optional<ReportData>& kept) {
    // Filled after the fetch, the parse and the check have succeeded, so a failed call leaves it
    // empty and the next one fetches again.
    if (!kept) {
        std::string text;
        m_fetch(path(piece), [&](std::string_view part) { text += part; });
        ReportData answer = parsed(text);
        if (!answer.is_object()) throw CommandError(std::string(k_old_server));
        // Put back under its piece's name, because ReportJsonSource looks the piece up by key as
        // in a whole report's data.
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
    // Fetches the one section whose row type the sink takes; a second walk of it fetches again.
    with_section(sink, [&]<class Section>(Section, const auto& typed) { list<Section>(typed); });
}

std::size_t ReportPieceSource::cash_entries() {
    return count_of(report_field(whole("counts", m_counts), "counts"), CashSection::key);
}

ReportCounts ReportPieceSource::counts() {
    const ReportData& counts = report_field(whole("counts", m_counts), "counts");
    ReportCounts result;
    for_each_section([&]<class Section>(Section) {
        if constexpr (Section::count != nullptr) {
            // The cash section has a null count member and is skipped here; its two sides follow
            // under keys of their own.
            result.*Section::count = count_of(counts, Section::key);
        }
    });
    result.cash_in = count_of(counts, "cashIn");
    result.cash_out = count_of(counts, "cashOut");
    return result;
}

}  // namespace tillora
