/*
 * Draws a report as a PDF and answers the path of the file. The public functions check the dates
 * and build the folder, name and heading; the drawing then goes to a temporary path inside
 * replace_file_by. Each section's rows pass from the source through the model, which adds up the
 * totals, into a table of the layout. Lines that print totals therefore have to come after the
 * rows they sum, and the summary after all sections.
 */
#include "services/reports/report_pdf.h"

#include <fmt/format.h>

#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "services/reports/pdf_record_summary.h"
#include "services/reports/pdf_report_layout.h"
#include "services/reports/report_data.h"
#include "services/reports/report_files.h"
#include "util/money_text.h"
#include "util/number_text.h"
#include "util/replace_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// Filled by position in the two public writers, so the field order matters. The heading is drawn
// from heading_x and not centred by measuring, so another wording needs its own value.
struct ReportHead {
    std::string title;    // the document title
    std::string heading;  // "DAILY BUSINESS REPORT"
    float heading_x = 0;  // where the heading starts, in mm
    std::string period;   // "Date: 2024-05-17"
};

// Row numbers take this width in every table.
constexpr float k_number_width = 13;

// The table of the section's columns that the PDF shows; every cell but a text is right-aligned.
template <class Row>
PdfTable pdf_table(std::span<const ReportColumn<Row>> columns, std::string_view currency) {
    // The row number is column 0 of both the headers and the widths, and stays left-aligned
    // because its index is never added to right_aligned.
    PdfTable table{{"#"}, {k_number_width}, {}};
    for (const ReportColumn<Row>& column : columns) {
        // A column without a PDF header is left out of the PDF. draw_table skips by the same test;
        // if the two differed, cells would stand under the wrong headers.
        if (column.pdf_header.empty()) continue;
        if (column.kind != ReportCellKind::text && column.kind != ReportCellKind::upper_text) {
            // Taken before the header is added, so the size is the index that this column is about
            // to get: 1 for the first column shown, after "#".
            table.right_aligned.push_back(table.headers.size());
        }
        table.headers.push_back(report_header_text(column.pdf_header, currency));
        table.widths.push_back(column.pdf_width);
    }
    return table;
}

// The kind decides which alternative is read from the value, so a column's kind and the value it
// gives must agree; std::get throws on a mismatch. Only the two text kinds use the fallback.
std::string cell_text(ReportCellKind kind, const ReportCellValue& value,
                      std::string_view fallback) {
    switch (kind) {
        case ReportCellKind::text:
            return text_or(std::get<db::OptText>(value), fallback);
        case ReportCellKind::upper_text:
            return upper_text_or(std::get<db::OptText>(value), fallback);
        case ReportCellKind::count:
            return std::to_string(std::get<std::int64_t>(value));
        case ReportCellKind::number:
            return number_text(std::get<double>(value));
        case ReportCellKind::money:
            return money_text(std::get<double>(value));
        case ReportCellKind::quantity:
            return quantity_text(std::get<double>(value));
    }
    return "";
}

// Walks a section's rows into a table that starts at its first row, after before_table();
// answers whether there were rows.
template <class Section, class Walk, class BeforeTable>
bool draw_table(PdfReportLayout& layout, const ReportModel& model, Walk walk,
                BeforeTable before_table) {
    using Row = typename Section::Row;
    const std::span<const ReportColumn<Row>> columns = Section::view.columns;
    std::size_t drawn = 0;
    walk([&](const Row& record) {
        // The table begins with the first row, so a section without rows leaves the page untouched
        // and the caller can choose what to draw instead.
        if (drawn == 0) {
            before_table();
            layout.begin_table(pdf_table(columns, model.currency()));
        }
        // Counts the row and numbers it in one step, so the first row shows "1" and `drawn` ends
        // as the number of rows.
        std::vector<std::string> cells{std::to_string(++drawn)};
        for (const ReportColumn<Row>& column : columns) {
            if (column.pdf_header.empty()) continue;
            cells.push_back(cell_text(column.kind, column.value(record), column.pdf_fallback));
        }
        layout.table_row(cells);
    });
    // Only a table that was begun is ended.
    if (drawn > 0) layout.end_table();
    return drawn > 0;
}

// "TOTALS: 2 orders  |  Sub: PKR 102.50  |  ...": the head with the count, then each sum.
std::string totals_text(const ReportTotalsLine& totals, const ReportModel& model) {
    const std::size_t count = totals.count(model.totals());
    // Without a PDF line the count line stands alone and the sums are not drawn. Both patterns
    // come from the section's description at run time, so fmt cannot check them when compiling and
    // throws on a malformed one.
    if (totals.pdf_line.empty()) return fmt::format(fmt::runtime(totals.count_line), count);
    std::string text = fmt::format(fmt::runtime(totals.pdf_line), count);
    for (const ReportSum& sum : totals.sums) {
        const double figure = sum.figure(model.totals());
        // Only a quantity is printed without the currency; a sum of another kind is written as
        // money.
        text +=
            sum.kind == ReportCellKind::quantity
                ? fmt::format("  |  {}: {}", sum.label, quantity_text(figure))
                : fmt::format("  |  {}: {} {}", sum.label, model.currency(), money_text(figure));
    }
    return text;
}

// "  Cash: PKR 65.00   |   Online: PKR 0.00   |   Credit: PKR 37.50".
std::string breakdown_text(const ReportBreakdown& breakdown, const ReportModel& model) {
    std::string text = "  ";
    for (const ReportPart& part : breakdown.parts) {
        // Recognises the first part by its address, which works only while the loop takes the
        // parts by reference; a copy would never match and the line would start with a separator.
        if (&part != &breakdown.parts.front()) text += "   |   ";
        text += fmt::format("{}: {} {}", part.label, model.currency(),
                            money_text(part.sum(model.totals()).amount));
    }
    return text;
}

// A section's title and table, then its totals line; a section without rows draws nothing, or
// its title and note when it has one.
template <class Section>
void table_section(PdfReportLayout& layout, ReportModel& model) {
    const auto& view = Section::view;
    // The title is drawn from inside the walk, just before the first row. The walk also fills the
    // model's totals, which the lines below print.
    if (!draw_table<Section>(
            layout, model, [&](const auto& draw) { model.rows<Section>(draw); },
            [&] { layout.section_title(view.title); })) {
        // Without a note an empty section leaves no trace, not even its rule.
        if (view.empty_note.empty()) return;
        layout.section_title(view.title);
        layout.note(view.empty_note);
        layout.rule();
        return;
    }
    layout.subheading(totals_text(view.totals, model));
    // Null for a section whose totals are not broken down.
    if (const ReportBreakdown* breakdown = view.totals.breakdown) {
        layout.heading(breakdown->pdf_title);
        layout.note(breakdown_text(*breakdown, model));
    }
    layout.move_down(2);
    layout.rule();
}

// One side of the cash book under its heading.
void cash_side(PdfReportLayout& layout, ReportModel& model, CashSide side) {
    const bool in = side == CashSide::in;
    layout.heading(in ? "CASH IN  \u2014  Money Received"
                      : "CASH OUT  \u2014  Expenses / Payments");
    // Nothing is left to draw before the table, as the heading above is wanted for an empty side
    // too.
    if (!draw_table<CashSection>(
            layout, model, [&](const auto& draw) { model.cash(side, draw); }, [] {})) {
        layout.note(in ? "No cash in entries for this date" : "No cash out entries for this date");
        return;
    }
    // Read after the walk, which is what adds this side's entries to the sum.
    const CountedSum& sums = in ? model.totals().cash_in : model.totals().cash_out;
    layout.subheading(fmt::format("SUBTOTAL CASH {}: {} {}", in ? "IN" : "OUT", model.currency(),
                                  money_text(sums.amount)));
}

void cash_section(PdfReportLayout& layout, ReportModel& model) {
    layout.section_title(CashSection::view.title);
    cash_side(layout, model, CashSide::in);
    layout.move_down(1);
    cash_side(layout, model, CashSide::out);
    // Needs both sides walked, so it comes after the second cash_side call.
    const double net = model.totals().net_cash();
    // A net of exactly 0 is labelled POSITIVE.
    layout.subheading(fmt::format("NET CASH FLOW: {} {} ({})", model.currency(), money_text(net),
                                  net >= 0 ? "POSITIVE" : "NEGATIVE"));
    layout.move_down(2);
    layout.rule();
}

// What a writer is asked for besides its rows: where its pages are counted, how glyphs are drawn.
struct PdfWriting {
    ReportProgress* progress;
    PdfGlyphs glyphs;
};

void draw_report(const fs::path& file, const ReportHead& head, ReportModel& model,
                 PdfWriting writing) {
    PdfReportLayout layout(file, head.title, writing.progress, writing.glyphs);
    // Each text of the head is placed relative to the layout's current y, and move_down then makes
    // room for the next, so an offset and the move after it should be changed together.
    layout.centred_text(layout.y() - 9, model.business_name(), PdfFont::bold, 18);
    layout.move_down(13);
    layout.text(head.heading_x, layout.y() - 3, head.heading, PdfFont::bold, 11.5);
    layout.move_down(8);
    layout.centred_text(layout.y() - 3,
                        fmt::format("{}   |   Generated: {}", head.period, report_clock_text()),
                        PdfFont::regular, 7.5);
    layout.move_down(7);
    layout.rule();
    for_each_section([&]<class Section>(Section) {
        // The cash book is drawn as two sides with a net line, not as one table. The choice is
        // made at compile time, so table_section is never instantiated for it.
        if constexpr (std::is_same_v<Section, CashSection>) {
            cash_section(layout, model);
        } else {
            table_section<Section>(layout, model);
        }
    });
    // Comes after the loop because the model's totals cover only the sections walked so far.
    pdf_section_summary(layout, model);
    layout.footer();
    // Has to run before the callback of replace_file_by returns, while the file is still at its
    // temporary path.
    layout.finish();
}

fs::path write_pdf(const fs::path& folder, const std::string& file_name, const ReportHead& head,
                   ReportSource& source, PdfWriting writing) {
    const fs::path file = folder / file_name;
    replace_file_by(file, [&](const fs::path& temp) {
        // Made anew for each file, so the totals start empty. Whatever the drawing throws,
        // ReportCancelled included, leaves through replace_file_by, and no path is answered.
        ReportModel model(source);
        draw_report(temp, head, model, writing);
    });
    return file;
}

}  // namespace

fs::path write_day_pdf(const fs::path& reports_folder, std::string_view date, ReportSource& source,
                       ReportProgress* progress, PdfGlyphs glyphs) {
    // Checked before the date is sliced into folder names and put into the file name.
    require_report_date(date);
    return write_pdf(report_month_folder(reports_folder, date),
                     fmt::format("Business_Report_{}.pdf", date),
                     {fmt::format("Business Report {}", date), "DAILY BUSINESS REPORT", 100.2f,
                      fmt::format("Date: {}", date)},
                     source, {progress, glyphs});
}

fs::path write_range_pdf(const fs::path& reports_folder, std::string_view start,
                         std::string_view end, ReportSource& source, ReportProgress* progress,
                         PdfGlyphs glyphs) {
    require_report_date(start);
    require_report_date(end);
    // A range is filed under the month of its start: 2024-05-28 to 2024-06-03 goes to 2024/05 as
    // Business_Report_2024-05-28_to_2024-06-03.pdf.
    return write_pdf(
        report_month_folder(reports_folder, start),
        fmt::format("Business_Report_{}_to_{}.pdf", start, end),
        {fmt::format("Business Report {} to {}", start, end), "BUSINESS REPORT - DATE RANGE", 84.1f,
         fmt::format("Period: {} to {}", start, end)},
        source, {progress, glyphs});
}

}  // namespace tillora
