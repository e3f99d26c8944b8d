// The workbook and the PDF of the same day show the same totals: each file is read back as its
// readers see it (the workbook's XML cells, the PDF's extracted text) and every total of the
// sections and the summary is compared.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "services/reports/report_pdf.h"
#include "services/reports/report_workbook.h"
#include "support/pdf_tools.h"
#include "support/report_json_files.h"
#include "support/temp_dir.h"
#include "support/xlsx_cells.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
// Each total by name, as the file shows it.
using Totals = std::map<std::string, double>;

// The number a figure's text reads as; NaN, which equals nothing, for anything else.
double figure(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? value : std::nan("");
}

ReportData fixture_day() {
    std::ifstream in(std::string(TILLORA_SOURCE_DIR) +
                     "/tests/services/reports/report_pdfs/day.json");
    return ReportData::parse(in);
}

// A day long enough for its tables to continue over pages, with amounts whose sums carry
// fractions, every payment method, money sent as texts, and cash of both sides.
ReportData long_day() {
    ReportData report = fixture_day();
    const char* methods[] = {"cash", "online", "credit", "Cash"};
    for (int i = 0; i < 300; ++i) {
        ReportData sale = {{"id", 1000 + i},
                           {"item_name", "Bun"},
                           {"quantity", 0.25 * (i % 7)},
                           {"selling_price", 1.1},
                           {"total_amount", 0.37 * i},
                           {"created_at", "2024-05-17 16:00:00"}};
        if (i % 5 != 4) sale["payment_method"] = methods[i % 4];
        report["sales"].push_back(sale);
    }
    for (int i = 0; i < 80; ++i) {
        report["orders"].push_back({{"id", 200 + i},
                                    {"subtotal", fmt::format("{}.{}", i, i % 10)},
                                    {"discount_amount", 0.1 * i},
                                    {"tax_amount", 0.07 * i},
                                    {"total_amount", 1.13 * i}});
        report["cash"].push_back(
            {{"id", 10 + i}, {"type", i % 3 == 0 ? "OUT" : "IN"}, {"amount", 2.015 * i}});
    }
    return report;
}

// The value of a workbook cell ("H" of `... H=12.5 ...`), or of a text cell without its quotes.
std::string sheet_cell(const std::string& row, char column) {
    for (size_t at = 0; (at = row.find(column, at)) != std::string::npos; ++at) {
        if (at > 0 && row[at - 1] != ' ') continue;
        if (at + 1 >= row.size()) break;
        if (row[at + 1] == '=') return row.substr(at + 2, row.find(' ', at) - at - 2);
        if (row[at + 1] == '"') return row.substr(at + 2, row.find('"', at + 2) - at - 2);
    }
    return "(no cell " + std::string(1, column) + ")";
}

double cell_figure(const std::string& row, char column) { return figure(sheet_cell(row, column)); }

// The first row with the given cell.
std::string sheet_row(const testing::XlsxCells& cells, const std::string& cell) {
    for (const auto& [number, row] : cells.rows) {
        if (row.find(cell) != std::string::npos) return row;
    }
    return "(no row with " + cell + ")";
}

// The figure after the prefix of a label ("Total New Items: 3" gives 3).
double after(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    return at == std::string::npos ? std::nan("") : figure(text.substr(at + prefix.size()));
}

Totals workbook_totals(const fs::path& file) {
    const testing::XlsxCells cells = testing::read_xlsx(file);
    const std::string production = sheet_row(cells, "D\"TOTAL\" ");
    const std::string sales = sheet_row(cells, "D\"GRAND TOTAL\"");
    const std::string orders = sheet_row(cells, "D\"TOTALS\"");
    const std::string returns = sheet_row(cells, "F\"TOTALS\"");
    // The book's figures: "PKR 12.50" read after its currency.
    const auto book = [&](const std::string& label) {
        const std::string money = sheet_cell(sheet_row(cells, "A\"" + label + "\""), 'D');
        return figure(money.substr(money.find(' ') + 1));
    };
    return {
        {"items", after(sheet_row(cells, "Total New Items: "), "Total New Items: ")},
        {"customers", after(sheet_row(cells, "Total New Customers: "), "Total New Customers: ")},
        {"production quantity", cell_figure(production, 'F')},
        {"production cost", cell_figure(production, 'I')},
        {"sales", after(sheet_row(cells, "Total Sales Transactions: "), "Transactions: ")},
        {"sales quantity", cell_figure(sales, 'H')},
        {"sales total", cell_figure(sales, 'J')},
        {"cash sales", cell_figure(sheet_row(cells, "D\"Cash Sales: "), 'J')},
        {"online sales", cell_figure(sheet_row(cells, "D\"Online Sales: "), 'J')},
        {"credit sales", cell_figure(sheet_row(cells, "D\"Credit Sales: "), 'J')},
        {"orders", after(sheet_row(cells, "Total Orders: "), "Total Orders: ")},
        {"orders subtotal", cell_figure(orders, 'G')},
        {"orders discount", cell_figure(orders, 'I')},
        {"orders tax", cell_figure(orders, 'J')},
        {"orders total", cell_figure(orders, 'K')},
        {"returns", after(sheet_row(cells, "Total Returns: "), "Total Returns: ")},
        {"returns subtotal", cell_figure(returns, 'H')},
        {"returns tax", cell_figure(returns, 'I')},
        {"refunded", cell_figure(returns, 'J')},
        {"cash in", cell_figure(sheet_row(cells, "E\"SUBTOTAL CASH IN\""), 'F')},
        {"cash out", cell_figure(sheet_row(cells, "E\"SUBTOTAL CASH OUT\""), 'F')},
        {"net cash", cell_figure(sheet_row(cells, "E\"NET CASH FLOW\""), 'F')},
        {"net sales", book("Net Sales")},
        {"tax collected", book("Tax Collected")},
        {"cost of goods", book("Cost of Goods")},
        {"gross profit", book("Gross Profit")},
    };
}

// The figures of the PDF line that holds `mark`: each " | " piece's first word after its label,
// without the currency ("TOTALS: 1 orders | Sub: PKR 361.00" gives 1 and 361.00).
std::vector<double> line_figures(const std::string& text, const std::string& mark) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) return std::vector<double>(6, std::nan(""));
    const size_t start = text.rfind('\n', at) + 1;
    const std::string line = text.substr(start, text.find('\n', at) - start);
    std::vector<double> figures;
    for (size_t piece = 0; piece != std::string::npos;) {
        const size_t next = line.find(" | ", piece);
        std::string value = line.substr(piece, next == std::string::npos ? next : next - piece);
        value = value.substr(value.find(": ") + 2);
        if (value.rfind("PKR ", 0) == 0) value = value.substr(4);
        figures.push_back(figure(value));
        piece = next == std::string::npos ? next : next + 3;
    }
    figures.resize(6, std::nan(""));
    return figures;
}

Totals pdf_totals(const fs::path& file) {
    const std::string text = testing::pdf_layout_text(file);
    const auto production = line_figures(text, " entries | Qty: ");
    const auto sales = line_figures(text, "GRAND TOTAL: ");
    const auto methods = line_figures(text, "Cash: PKR ");
    const auto orders = line_figures(text, " orders | Sub: ");
    const auto returns = line_figures(text, " returns | Sub: ");
    const std::string cards = "NET SALES TAX COLLECTED COST OF GOODS GROSS PROFIT NET CASH FLOW\n";
    // The cards' first row of values, "PKR 180.50 PKR 9.02 ...": the book's four figures.
    std::istringstream card_values(text.substr(text.find(cards) + cards.size()));
    double book[4];
    for (double& value : book) {
        std::string currency, amount;
        card_values >> currency >> amount;
        value = figure(amount);
    }
    return {
        {"items", line_figures(text, "Total New Items: ")[0]},
        {"customers", line_figures(text, "Total New Customers: ")[0]},
        {"production quantity", production[1]},
        {"production cost", production[2]},
        {"sales", sales[0]},
        {"sales quantity", sales[1]},
        {"sales total", sales[2]},
        {"cash sales", methods[0]},
        {"online sales", methods[1]},
        {"credit sales", methods[2]},
        {"orders", orders[0]},
        {"orders subtotal", orders[1]},
        {"orders discount", orders[2]},
        {"orders tax", orders[3]},
        {"orders total", orders[4]},
        {"returns", returns[0]},
        {"returns subtotal", returns[1]},
        {"returns tax", returns[2]},
        {"refunded", returns[3]},
        {"cash in", line_figures(text, "SUBTOTAL CASH IN: ")[0]},
        {"cash out", line_figures(text, "SUBTOTAL CASH OUT: ")[0]},
        {"net cash", line_figures(text, "NET CASH FLOW: ")[0]},
        {"net sales", book[0]},
        {"tax collected", book[1]},
        {"cost of goods", book[2]},
        {"gross profit", book[3]},
    };
}

TEST(ReportFilesAgree, TheWorkbookAndThePdfOfADayShowTheSameTotals) {
    REQUIRE_PDF_TOOLS();
    const struct {
        const char* name;
        ReportData report;
    } cases[] = {{"fixture day", fixture_day()}, {"long day", long_day()}};
    for (const auto& [name, report] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const Totals sheet = workbook_totals(write_day_excel(dir.path(), "2024-05-17", report));
        const Totals pdf = pdf_totals(write_day_pdf(dir.path(), "2024-05-17", report));
        ASSERT_EQ(sheet.size(), pdf.size());
        // A workbook stores 16 significant digits, so a sum that lies on a half cent may show
        // the other cent there; anything more is a different figure.
        for (const auto& [total, value] : sheet) EXPECT_NEAR(value, pdf.at(total), 0.0051) << total;
    }
}

}  // namespace
}  // namespace tillora
