#include "services/reports/report_sheet.h"

#include <fmt/format.h>

#include <cmath>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "services/reports/report_values.h"
#include "util/command_error.h"
#include "util/money_text.h"
#include "util/number_text.h"
#include "util/utf8.h"

namespace tillora {
namespace {

// The most characters a cell holds; the spreadsheet programs refuse a longer text.
constexpr size_t k_cell_characters = 32'767;
const std::string k_double_rule(120, '=');
const std::string k_single_rule(120, '-');

// The text as a cell may hold it: malformed UTF-8 and the control characters that XML cannot
// carry become U+FFFD, and the text is cut after k_cell_characters characters.
std::string cell_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t characters = 0;
    for (size_t i = 0; i < text.size() && characters < k_cell_characters; ++characters) {
        const size_t length = utf8_sequence_length(text, i);
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const bool xml_control = byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
        if (length == 0 || xml_control) {
            out += "\xEF\xBF\xBD";
            i += 1;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// Writes the cells top-down; every failure of the writer becomes the command's error.
class Cells {
  public:
    Cells(lxw_worksheet* sheet, const ReportFormats& formats)
        : m_sheet(sheet), m_formats(formats) {}

    void text(lxw_row_t row, lxw_col_t col, std::string_view value, lxw_format* format = nullptr) {
        if (value.empty()) return;
        check(worksheet_write_string(m_sheet, row, col, cell_text(value).c_str(), format));
    }
    void bold(lxw_row_t row, lxw_col_t col, std::string_view value) {
        text(row, col, value, m_formats.bold);
    }
    void number(lxw_row_t row, lxw_col_t col, double value) {
        check(worksheet_write_number(m_sheet, row, col, finite_number(value), nullptr));
    }
    // At the cent, shown with two decimals; a spreadsheet adds it up as the number it is. Adding
    // 0.0 writes a -0 as 0.
    void money(lxw_row_t row, lxw_col_t col, double value) {
        const double cents = std::round(finite_number(value) * 100) / 100;
        check(worksheet_write_number(m_sheet, row, col, cents + 0.0, m_formats.money));
    }
    // At the thousandth a quantity is kept at, so that no binary noise shows in its digits.
    void quantity(lxw_row_t row, lxw_col_t col, double value) {
        const double thousandths = std::round(finite_number(value) * 1000) / 1000;
        check(worksheet_write_number(m_sheet, row, col, thousandths + 0.0, nullptr));
    }
    void header(lxw_row_t row, lxw_col_t col, std::string_view name) {
        text(row, col, name, m_formats.header);
    }
    // Double rule, title, double rule, then a blank row; answers the row of the column headers.
    lxw_row_t frame(lxw_row_t start, std::string_view title) {
        text(start, 0, k_double_rule);
        text(start + 1, 0, title);
        text(start + 2, 0, k_double_rule);
        return start + 4;
    }

  private:
    static void check(lxw_error error) {
        if (error != LXW_NO_ERROR) throw CommandError(lxw_strerror(error));
    }

    lxw_worksheet* m_sheet;
    const ReportFormats& m_formats;
};

// A cell of a section's table, as its column shows it.
template <class Row>
void column_cell(Cells& cells, lxw_row_t row, lxw_col_t col, const ReportColumn<Row>& column,
                 const Row& record) {
    const ReportCellValue value = column.value(record);
    switch (column.kind) {
        case ReportCellKind::text:
            cells.text(row, col, text_or(std::get<db::OptText>(value), column.sheet_fallback));
            break;
        case ReportCellKind::upper_text:
            cells.text(row, col,
                       upper_text_or(std::get<db::OptText>(value), column.sheet_fallback));
            break;
        case ReportCellKind::count:
            cells.number(row, col, static_cast<double>(std::get<std::int64_t>(value)));
            break;
        case ReportCellKind::number:
            cells.number(row, col, std::get<double>(value));
            break;
        case ReportCellKind::money:
            cells.money(row, col, std::get<double>(value));
            break;
        case ReportCellKind::quantity:
            cells.quantity(row, col, std::get<double>(value));
            break;
    }
}

// Walks the section's rows into a table whose headers are at row h, once it has a row (after
// open(), which answers h); answers the row after the table, or 0 without rows.
template <class Section, class Walk, class Open>
lxw_row_t table_rows(Cells& cells, const ReportModel& model, Walk walk, Open open) {
    using Row = typename Section::Row;
    const std::span<const ReportColumn<Row>> columns = Section::view.columns;
    lxw_row_t h = 0;
    lxw_row_t r = 0;
    walk([&](const Row& record) {
        if (r == 0) {
            h = open();
            cells.header(h, 0, "#");
            for (lxw_col_t col = 0; col < columns.size(); ++col) {
                cells.header(h, col + 1,
                             report_header_text(columns[col].sheet_header, model.currency()));
            }
            r = h + 1;
        }
        cells.number(r, 0, static_cast<double>(r - h));
        for (lxw_col_t col = 0; col < columns.size(); ++col) {
            column_cell(cells, r, col + 1, columns[col], record);
        }
        ++r;
    });
    return r;
}

// The section's bold count line at `line`; answers where the next section starts.
lxw_row_t count_line(Cells& cells, lxw_row_t line, const ReportTotalsLine& totals,
                     const ReportModel& model) {
    cells.bold(line, 0, fmt::format(fmt::runtime(totals.count_line), totals.count(model.totals())));
    return line + 2;
}

// The lines that close a section with rows, from `line` on; answers where the next section
// starts.
lxw_row_t totals_lines(Cells& cells, lxw_row_t line, const ReportTotalsLine& totals,
                       const ReportModel& model) {
    const ReportTotals& sums = model.totals();
    if (!totals.sums.empty()) {
        if (totals.bold_sums_label) {
            cells.bold(line, totals.sums_label_column, totals.sums_label);
        } else {
            cells.text(line, totals.sums_label_column, totals.sums_label);
        }
        for (const ReportSum& sum : totals.sums) {
            if (sum.kind == ReportCellKind::quantity) {
                cells.quantity(line, sum.column, sum.figure(sums));
            } else {
                cells.money(line, sum.column, sum.figure(sums));
            }
        }
        ++line;
    }
    if (totals.breakdown) {
        const ReportBreakdown& breakdown = *totals.breakdown;
        cells.text(++line, totals.sums_label_column, breakdown.sheet_title);
        for (const ReportPart& part : breakdown.parts) {
            const CountedSum& sum = part.sum(sums);
            cells.text(++line, totals.sums_label_column,
                       fmt::format(fmt::runtime(breakdown.sheet_line), part.label, sum.count));
            cells.money(line, totals.sums.back().column, sum.amount);
        }
        line += 2;
    }
    return count_line(cells, line, totals, model);
}

// A section from row s: its frame and table, then its totals. A section without rows writes
// nothing, or its frame and note when it has one.
template <class Section>
lxw_row_t table_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const auto& view = Section::view;
    const lxw_row_t r = table_rows<Section>(
        cells, model, [&](const auto& draw) { model.rows<Section>(draw); },
        [&] { return cells.frame(s, view.title); });
    if (r > 0) return totals_lines(cells, r + 1, view.totals, model);
    if (view.empty_note.empty()) return s;
    const lxw_row_t h = cells.frame(s, view.title);
    cells.text(h, 0, view.empty_note);
    return count_line(cells, h + 2, view.totals, model);
}

// The rows a section of this many rows takes, as table_section writes them: without rows nothing,
// or its frame, note, count line and the blank rows between; with rows its frame, headers, rows,
// sums row, breakdown and count line, each block followed by a blank row.
template <class Row>
std::size_t section_sheet_rows(const ReportView<Row>& view, std::size_t rows) {
    if (rows == 0) return view.empty_note.empty() ? 0 : 8;
    const ReportTotalsLine& totals = view.totals;
    std::size_t taken = 4 + 1 + rows + 1 + 2;
    if (!totals.sums.empty()) ++taken;
    if (totals.breakdown) taken += 3 + totals.breakdown->parts.size();
    return taken;
}

// One side of the cash book under its bold label and a single rule; answers the row after the
// list's block.
lxw_row_t cash_list(Cells& cells, lxw_row_t label_row, ReportModel& model, CashSide side) {
    const bool in = side == CashSide::in;
    cells.bold(label_row, 0, in ? "CASH IN (Money Received)" : "CASH OUT (Expenses/Payments)");
    cells.text(label_row + 1, 0, k_single_rule);
    const lxw_row_t h = label_row + 2;
    const lxw_row_t r = table_rows<CashSection>(
        cells, model, [&](const auto& draw) { model.cash(side, draw); }, [&] { return h; });
    if (r == 0) {
        cells.text(h, 0,
                   in ? "No cash in entries for this date" : "No cash out entries for this date");
        return h + 1;
    }
    const CountedSum& sums = in ? model.totals().cash_in : model.totals().cash_out;
    cells.bold(r + 1, 4, in ? "SUBTOTAL CASH IN" : "SUBTOTAL CASH OUT");
    cells.money(r + 1, 5, sums.amount);
    return r + 2;
}

const char* direction(double net) { return net >= 0 ? "POSITIVE" : "NEGATIVE"; }

// Section 5, the cash book; answers the row of the summary's headers (v+10).
lxw_row_t cash_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const lxw_row_t h = cells.frame(s, CashSection::view.title);
    const lxw_row_t u = cash_list(cells, h, model, CashSide::in);
    const lxw_row_t v = cash_list(cells, u + 1, model, CashSide::out);
    const double net = model.totals().net_cash();
    cells.text(v + 1, 0, k_single_rule);
    cells.bold(v + 2, 4, "NET CASH FLOW");
    cells.money(v + 2, 5, net);
    cells.text(v + 2, 6, direction(net));
    cells.text(v + 3, 0, k_single_rule);
    count_line(cells, v + 4, CashSection::view.totals, model);
    cells.frame(v + 6, "SECTION 6: RECORD SUMMARY");
    return v + 10;
}

void summary_section(Cells& cells, lxw_row_t h, const ReportModel& model,
                     const std::string& generated) {
    const ReportTotals& totals = model.totals();
    const BookFigures& figures = model.figures();
    auto money = [&](double value) { return money_text(model.currency(), value); };
    cells.header(h, 0, "Category");
    cells.header(h, 2, "Count");
    cells.header(h, 3, "Details");
    auto count_row = [&](lxw_row_t row, std::string_view label, size_t count,
                         std::string_view details) {
        cells.text(row, 0, label);
        cells.number(row, 2, static_cast<double>(count));
        cells.text(row, 3, details);
    };
    count_row(h + 1, "New Items Added", totals.items, "");
    count_row(h + 2, "New Customers Added", totals.customers, "");
    count_row(h + 3, "Production Entries", totals.production.count,
              fmt::format("Qty: {}, Cost: {}", quantity_text(totals.production.quantity),
                          money(totals.production.cost)));
    count_row(h + 4, "Sales Transactions", totals.sales.count,
              fmt::format("Qty: {}", quantity_text(totals.sales.quantity)));
    lxw_row_t q = h + 5;
    if (totals.returns.count > 0) {
        count_row(q, "Returns/Refunds", totals.returns.count,
                  fmt::format("Refunded: {} (incl. Tax: {})", money(totals.returns.refunded),
                              money(totals.returns.tax)));
        ++q;
    }
    count_row(q, "Cash In Entries", totals.cash_in.count,
              fmt::format("Total: {}", money(totals.cash_in.amount)));
    count_row(q + 1, "Cash Out Entries", totals.cash_out.count,
              fmt::format("Total: {}", money(totals.cash_out.amount)));
    cells.text(q + 2, 0, k_single_rule);
    const double net = totals.net_cash();
    cells.bold(q + 3, 0, "Net Cash Flow");
    cells.text(q + 3, 3, fmt::format("{} ({})", money(net), direction(net)));
    cells.bold(q + 3, 4, "Drawer Cash");
    cells.money(q + 3, 5, totals.drawer_net());
    cells.bold(q + 3, 6, "Online");
    cells.money(q + 3, 7, totals.online_net());
    // The money figures of the book; production's cost is a stock figure, shown above.
    const struct {
        const char* label;
        double value;
    } book[] = {{"Net Sales", figures.net_sales},
                {"Tax Collected", figures.tax_collected},
                {"Cost of Goods", figures.cost_of_goods},
                {"Gross Profit", figures.gross_profit}};
    lxw_row_t line = q + 4;
    for (const auto& [label, value] : book) {
        cells.bold(line, 0, label);
        cells.money(line, 3, value);
        ++line;
    }
    cells.text(line + 1, 0, k_double_rule);
    cells.text(line + 2, 0, fmt::format("Report Generated: {}", generated));
    cells.text(line + 3, 0, k_double_rule);
}

}  // namespace

void build_report_sheet(lxw_worksheet* sheet, const ReportFormats& formats,
                        const ReportSheetHead& head, ReportModel& model) {
    Cells cells(sheet, formats);
    cells.text(0, 0, model.business_name());
    cells.text(1, 0, head.title);
    cells.text(2, 0, head.date_line);
    cells.text(3, 0, fmt::format("Generated: {}", head.generated));
    lxw_row_t row = 5;
    for_each_section([&]<class Section>(Section) {
        if constexpr (std::is_same_v<Section, CashSection>) {
            row = cash_section(cells, row, model);
        } else {
            row = table_section<Section>(cells, row, model);
        }
    });
    summary_section(cells, row, model, head.generated);
}

std::size_t report_sheet_rows(const ReportCounts& counts) {
    std::size_t total = 5;
    for_each_section([&]<class Section>(Section) {
        if constexpr (Section::count != nullptr) {
            total += section_sheet_rows(Section::view, counts.*Section::count);
        }
    });
    // The cash book, each side with its label, rule, headers or note, and subtotal; then the
    // record summary.
    total +=
        4 + (counts.cash_in ? counts.cash_in + 5 : 3) + (counts.cash_out ? counts.cash_out + 6 : 4);
    total += 10 + 17 + (counts.returns ? 1 : 0);
    return total;
}

void set_report_column_widths(lxw_worksheet* sheet) {
    constexpr double widths[] = {5, 10, 10, 25, 18, 28, 15, 6, 15, 15, 12, 30};
    for (lxw_col_t col = 0; col < std::size(widths); ++col) {
        worksheet_set_column(sheet, col, col, widths[col], nullptr);
    }
}

}  // namespace tillora
