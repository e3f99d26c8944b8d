/*
 * Reads one period's report from the database in three forms: a value tree, the same content as
 * JSON text, and a single piece handed on in parts. The gathering functions check their dates
 * first, then take a connection, open a read transaction on it and build the sections over it, in
 * that order, so that all the reads of one call see one state. The two whole forms share one walk
 * that fixes the key order, and differ only in the callbacks they give it.
 */
#include "services/reports/report_data.h"

#include <fmt/format.h>

#include <functional>

#include "db/read_transaction.h"
#include "services/reports/report_sections.h"
#include "util/calendar_date.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Hands each list of the report, in the value form's key order, to `add(key, walk)`, where
// walk(sink) hands the list's rows to the sink one at a time, and the figures in their place to
// `put(key, value)`; then answers the settings.
template <class Add, class Put>
ordered_json each_list(ReportSections& sections, Add add, Put put) {
    constexpr std::string_view k_figures = "figures";
    // Keeps the figures from being put a second time before each later key.
    bool figures_put = false;
    const auto put_figures = [&] {
        put(k_figures, ordered_json(book_figures_json(sections.figures())));
        figures_put = true;
    };
    for_each_section_by_key([&]<class Section>(Section) {
        // The lists come in ascending key order, so the figures go in just before the first key
        // greater than "figures": after "customersAdded" and before "itemsAdded".
        if (!figures_put && k_figures < Section::key) put_figures();
        add(Section::key, [&](const ReportRowSink<typename Section::Row>& sink) {
            sections.rows<Section>(sink);
        });
    });
    // Needed when no list key sorts after "figures", since the loop then never puts them.
    if (!figures_put) put_figures();
    // Answered rather than put, because the callers place the settings last: "settings" sorts
    // after "sales", the last list.
    return sections.settings();
}

ReportData gather(db::DbPool& pool, const ReportPeriod& period) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    ReportData report = ReportData::object();
    // The right side of an assignment is evaluated first (since C++17), so all the lists and the
    // figures are in the report before its "settings" key is made. That puts the key last;
    // touching report["settings"] earlier would break the ascending key order.
    report["settings"] = each_list(
        sections,
        [&](std::string_view key, auto walk) {
            // The empty array is stored before the walk, so a list without rows still appears as
            // []. The reference points into the report and is used only until this walk ends,
            // before the next key is inserted.
            ordered_json& rows = report[std::string(key)] = ordered_json::array();
            walk([&](const auto& row) { rows.push_back(db::record_to_sorted_ordered_json(row)); });
        },
        [&](std::string_view key, ordered_json value) {
            report[std::string(key)] = std::move(value);
        });
    return report;
}

// Appends a list's rows to the text as a JSON array, a row at a time; the text is a string or a
// PartWriter.
template <class Text, class Walk>
void append_list(Text& text, Walk walk) {
    text += '[';
    bool first = true;
    walk([&](const auto& row) {
        // The comma goes before each row but the first, so no rows give "[]" and two give "[a,b]".
        if (!first) text += ',';
        first = false;
        text += db::record_to_sorted_ordered_json(row).dump();
    });
    text += ']';
}

// Text appended as to a string, handed on in parts of about k_part_bytes.
class PartWriter {
  public:
    // Holds the callback by reference, so it must outlive the writer. The 4096 bytes beyond the
    // threshold leave room for the append that crosses it.
    explicit PartWriter(const ReportTextWrite& write) : m_write(write) {
        m_part.reserve(k_part_bytes + 4096);
    }
    // Does not look at the size: it takes only brackets and commas here, and the next row or the
    // final flush hands them on.
    PartWriter& operator+=(char c) {
        m_part += c;
        return *this;
    }
    // The size is checked after the append, so a row is never split between parts and a part can
    // exceed the threshold: 65,000 bytes held plus a row of 700 go out as one part of 65,700.
    PartWriter& operator+=(std::string_view text) {
        m_part += text;
        if (m_part.size() >= k_part_bytes) flush();
        return *this;
    }
    // Has to be called once after the last append, as no destructor does it. An empty part is not
    // handed on.
    void flush() {
        if (!m_part.empty()) m_write(m_part);
        m_part.clear();
    }

  private:
    static constexpr size_t k_part_bytes = 64 * 1024;
    const ReportTextWrite& m_write;
    std::string m_part;
};

// The same text as gather(...).dump(), written a row at a time without the value's tree.
std::string gather_text(db::DbPool& pool, const ReportPeriod& period) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    std::string text = "{";
    const ordered_json settings = each_list(
        sections,
        [&](std::string_view key, auto walk) {
            // Each entry ends with its comma without looking ahead, because the settings always
            // follow and close the object.
            text += fmt::format("\"{}\":", key);
            append_list(text, walk);
            text += ',';
        },
        [&](std::string_view key, const ordered_json& value) {
            text += fmt::format("\"{}\":{},", key, value.dump());
        });
    text += "\"settings\":" + settings.dump() + "}";
    return text;
}

// The counts under the lists' keys, the count of every cash entry under the cash list's, and those
// typed exactly "IN" and "OUT".
json counts_value(ReportSections& sections) {
    const ReportCounts counts = sections.counts();
    json value = {{"cashIn", counts.cash_in}, {"cashOut", counts.cash_out}};
    for_each_section([&]<class Section>(Section) {
        if constexpr (Section::count != nullptr)
            value[std::string(Section::key)] = counts.*Section::count;
    });
    // Set after the loop, so this count stands under the cash key whatever the loop put there.
    value[std::string(CashSection::key)] = sections.cash_entries();
    return value;
}

// Asks the section list itself, so a section added there becomes a valid piece without a change
// here.
bool is_list_piece(std::string_view piece) {
    bool found = false;
    for_each_section_by_key(
        [&]<class Section>(Section) { found = found || piece == Section::key; });
    return found;
}

// Expects a piece that require_report_piece has accepted. The three pieces named here go out as
// one part each; only a list is written in several.
void write_piece(db::DbPool& pool, const ReportPeriod& period, std::string_view piece,
                 const ReportTextWrite& write) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    if (piece == "counts") return write(counts_value(sections).dump());
    if (piece == "figures") return write(book_figures_json(sections.figures()).dump());
    if (piece == "settings") return write(sections.settings().dump());
    PartWriter text(write);
    for_each_section_by_key([&]<class Section>(Section) {
        // Leaves the lambda for this section only; the loop goes on to the next key.
        if (piece != Section::key) return;
        append_list(text, [&](const ReportRowSink<typename Section::Row>& sink) {
            sections.rows<Section>(sink);
        });
    });
    // Hands on what is left below the threshold, which for a short list is all of it; an empty
    // list still writes "[]".
    text.flush();
}

}  // namespace

void require_report_date(std::string_view text) {
    if (!is_calendar_date(text)) {
        throw CommandError(fmt::format("Invalid date: {} (expected YYYY-MM-DD)", text));
    }
}

ReportData gather_day_report(db::DbPool& pool, std::string_view date) {
    require_report_date(date);
    // A day is read as a range with the same date at both ends; the flag tells the two kinds
    // apart.
    return gather(pool, {false, date, date});
}

ReportData gather_range_report(db::DbPool& pool, std::string_view start, std::string_view end) {
    require_report_date(start);
    require_report_date(end);
    return gather(pool, {true, start, end});
}

std::string gather_day_report_text(db::DbPool& pool, std::string_view date) {
    require_report_date(date);
    return gather_text(pool, {false, date, date});
}

std::string gather_range_report_text(db::DbPool& pool, std::string_view start,
                                     std::string_view end) {
    require_report_date(start);
    require_report_date(end);
    return gather_text(pool, {true, start, end});
}

void require_report_piece(std::string_view piece) {
    // These names must match the branches of write_piece: a name accepted here without a branch
    // there would fall through to the list loop and be written as empty text.
    if (piece != "counts" && piece != "figures" && piece != "settings" && !is_list_piece(piece))
        throw CommandError(fmt::format("Unknown report piece: {}", piece));
}

void write_range_piece(db::DbPool& pool, std::string_view start, std::string_view end,
                       std::string_view piece, const ReportTextWrite& write) {
    // All three checks come before a connection is taken, so a refused request holds none and
    // writes nothing.
    require_report_date(start);
    require_report_date(end);
    require_report_piece(piece);
    write_piece(pool, {true, start, end}, piece, write);
}

}  // namespace tillora
