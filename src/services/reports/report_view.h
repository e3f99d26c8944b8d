#pragma once
// How a report section is shown, as data that the workbook and the PDF both draw from: its title,
// its columns (headers, PDF width, what each cell shows) and its totals line. Every table starts
// with a row number column ("#"), which is not listed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "db/records/report_records.h"

namespace tillora {

struct CountedSum;
struct ReportTotals;

// What a cell shows, and so how each file writes it: a text (upper-cased, fallback included, for
// upper_text), a whole count, a plain number, money at the cent or a quantity at the thousandth.
enum class ReportCellKind { text, upper_text, count, number, money, quantity };

// A text (none takes the column's fallback), a count, or any of the numbers.
using ReportCellValue = std::variant<db::OptText, std::int64_t, double>;

template <class Row>
struct ReportColumn {
    // Either header may hold "{}", which stands for the currency. The PDF leaves out a column
    // without a PDF header.
    std::string_view sheet_header;
    std::string_view pdf_header;
    float pdf_width;
    ReportCellKind kind;
    ReportCellValue (*value)(const Row&);
    // The texts shown for a missing text.
    std::string_view sheet_fallback = {};
    std::string_view pdf_fallback = {};
};

// A figure of the section's totals, written under its column in the workbook and named by its
// label on the PDF's totals line.
struct ReportSum {
    std::size_t column;  // counting the row number column as 0
    std::string_view label;
    ReportCellKind kind;  // money or quantity
    double (*figure)(const ReportTotals&);
};

// A part of the section's money, listed after its sums ("Cash", "Online", "Credit").
struct ReportPart {
    std::string_view label;
    const CountedSum& (*sum)(const ReportTotals&);
};

struct ReportBreakdown {
    std::string_view sheet_title;
    std::string_view pdf_title;
    // The workbook's line of a part: "{}" for its label, then "{}" for its count.
    std::string_view sheet_line;
    std::span<const ReportPart> parts;
};

// The lines that close a section with rows. The workbook writes its sums row (the label, then
// each sum under its column), the breakdown (each part's line under the label, its money under
// the last sum) and then its count line; the PDF writes one line, its own head followed by each
// sum, and then the breakdown.
struct ReportTotalsLine {
    std::size_t (*count)(const ReportTotals&);
    std::string_view count_line;  // "{}" stands for the count
    std::string_view pdf_line;    // the same; empty: the count line
    std::string_view sums_label = {};
    std::size_t sums_label_column = 0;
    bool bold_sums_label = false;
    std::span<const ReportSum> sums = {};
    const ReportBreakdown* breakdown = nullptr;
};

template <class Row>
struct ReportView {
    std::string_view title;
    std::span<const ReportColumn<Row>> columns;
    ReportTotalsLine totals;
    // A section with a note is shown without rows too: its title and the note, then the count
    // line in the workbook.
    std::string_view empty_note = {};
};

}  // namespace tillora
