#include "services/reports/report_pdf.h"

#include <fmt/format.h>

#include <string>

#include "services/reports/pdf_record_summary.h"
#include "services/reports/pdf_report_layout.h"
#include "services/reports/pdf_report_rows.h"
#include "services/reports/report_data.h"
#include "services/reports/report_files.h"
#include "util/money_text.h"
#include "util/number_text.h"
#include "util/replace_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

struct ReportHead {
    std::string title;    // the document title
    std::string heading;  // "DAILY BUSINESS REPORT"
    float heading_x = 0;  // where the heading starts, in mm
    std::string period;   // "Date: 2024-05-17"
};

// Walks one section into a table that starts at the section's first row, under the title when
// one is given; answers whether the section had rows.
template <class Row, class Walk>
bool draw_table(PdfReportLayout& layout, Walk walk, std::string_view title, const PdfTable& table,
                PdfCells (*cells)(std::size_t, const Row&)) {
    std::size_t drawn = 0;
    walk([&](const Row& row) {
        if (drawn == 0) {
            if (!title.empty()) layout.section_title(title);
            layout.begin_table(table);
        }
        layout.table_row(cells(++drawn, row));
    });
    if (drawn > 0) layout.end_table();
    return drawn > 0;
}

// The closing totals line of a section with rows.
void totals_line(PdfReportLayout& layout, std::string_view totals) {
    layout.subheading(totals);
    layout.move_down(2);
    layout.rule();
}

void items_section(PdfReportLayout& layout, ReportModel& model) {
    if (draw_table<db::ReportItemRow>(
            layout, [&](const auto& sink) { model.items(sink); }, "SECTION 1: ITEMS ADDED TODAY",
            {{"#", "Item Name", "Category", "Cost", "Selling", "Unit", "Low Stock", "Stock",
              "Time"},
             {13, 40, 35, 22, 22, 20, 25, 22, 20},
             {3, 4, 6, 7}},
            pdf_item_cells)) {
        totals_line(layout, fmt::format("Total New Items: {}", model.totals().items));
    }
}

void customers_section(PdfReportLayout& layout, ReportModel& model) {
    if (draw_table<db::ReportCustomerRow>(
            layout, [&](const auto& sink) { model.customers(sink); },
            "SECTION 2: CUSTOMERS ADDED TODAY",
            {{"#", "Customer Name", "Phone", "Address", "Status", "Time"},
             {13, 55, 35, 90, 25, 20},
             {}},
            pdf_customer_cells)) {
        totals_line(layout, fmt::format("Total New Customers: {}", model.totals().customers));
    }
}

void production_section(PdfReportLayout& layout, ReportModel& model) {
    const std::string& currency = model.currency();
    if (draw_table<db::ReportProductionRow>(
            layout, [&](const auto& sink) { model.production(sink); },
            "SECTION 3: PRODUCTION ENTRIES",
            {{"#", "ID", "Time", "Item Name", "Category", "Qty", "Unit",
              fmt::format("Unit Cost ({})", currency), fmt::format("Total Cost ({})", currency),
              "Notes"},
             {13, 15, 18, 45, 30, 15, 15, 28, 28, 30},
             {5, 7, 8}},
            pdf_production_cells)) {
        const ProductionTotals& sums = model.totals().production;
        totals_line(layout,
                    fmt::format("Total: {} entries  |  Qty: {}  |  Cost: {} {}", sums.count,
                                quantity_text(sums.quantity), currency, money_text(sums.cost)));
    }
}

void sales_section(PdfReportLayout& layout, ReportModel& model) {
    const std::string& currency = model.currency();
    layout.section_title("SECTION 4: SALES HISTORY - ALL TRANSACTIONS");
    if (!draw_table<db::ReportSaleRow>(
            layout, [&](const auto& sink) { model.sales(sink); }, "",
            {{"#", "ID", "Time", "Customer", "Phone", "Item", "Cat", "Qty",
              fmt::format("Price ({})", currency), fmt::format("Total ({})", currency), "Pay",
              "Notes"},
             {13, 13, 12, 30, 24, 35, 22, 10, 22, 20, 15, 22},
             {7, 8, 9}},
            pdf_sale_cells)) {
        layout.note("No sales recorded for this date");
        layout.rule();
        return;
    }
    const SalesTotals& sums = model.totals().sales;
    layout.subheading(fmt::format("GRAND TOTAL: {} transactions  |  Qty: {}  |  Total: {} {}",
                                  sums.count, quantity_text(sums.quantity), currency,
                                  money_text(sums.amount)));
    layout.heading("Payment Breakdown:");
    layout.note(fmt::format("  Cash: {} {}   |   Online: {} {}   |   Credit: {} {}", currency,
                            money_text(sums.cash.amount), currency, money_text(sums.online.amount),
                            currency, money_text(sums.credit.amount)));
    layout.move_down(2);
    layout.rule();
}

void orders_section(PdfReportLayout& layout, ReportModel& model) {
    const std::string& currency = model.currency();
    if (draw_table<db::ReportOrderRow>(
            layout, [&](const auto& sink) { model.orders(sink); },
            "SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)",
            {{"#", "Order ID", "Time", "Customer", "Items", "Pay",
              fmt::format("Subtotal ({})", currency), fmt::format("Disc ({})", currency),
              fmt::format("Tax ({})", currency), fmt::format("Total ({})", currency), "Status"},
             {13, 15, 16, 26, 12, 18, 28, 22, 22, 25, 22},
             {4, 6, 7, 8, 9}},
            pdf_order_cells)) {
        const OrderTotals& sums = model.totals().orders;
        totals_line(layout, fmt::format("TOTALS: {} orders  |  Sub: {} {}  |  Disc: {} {}  |  "
                                        "Tax: {} {}  |  Total: {} {}",
                                        sums.count, currency, money_text(sums.subtotal), currency,
                                        money_text(sums.discount), currency, money_text(sums.tax),
                                        currency, money_text(sums.total)));
    }
}

void returns_section(PdfReportLayout& layout, ReportModel& model) {
    const std::string& currency = model.currency();
    if (draw_table<db::ReportReturnRow>(
            layout, [&](const auto& sink) { model.returns(sink); }, "SECTION 4C: RETURNS / REFUNDS",
            {{"#", "Ret ID", "Ord ID", "Time", "Customer", "Type", "Items",
              fmt::format("Sub ({})", currency), fmt::format("Tax ({})", currency),
              fmt::format("Total ({})", currency), "Reason"},
             {13, 15, 15, 16, 28, 16, 36, 22, 18, 22, 28},
             {7, 8, 9}},
            pdf_return_cells)) {
        const ReturnTotals& sums = model.totals().returns;
        totals_line(layout,
                    fmt::format("TOTALS: {} returns  |  Sub: {} {}  |  Tax: {} {}  |  Refunded: "
                                "{} {}",
                                sums.count, currency, money_text(sums.subtotal), currency,
                                money_text(sums.tax), currency, money_text(sums.refunded)));
    }
}

// One side of the cash book under its heading.
void cash_side(PdfReportLayout& layout, ReportModel& model, CashSide side) {
    const bool in = side == CashSide::in;
    layout.heading(in ? "CASH IN  \u2014  Money Received"
                      : "CASH OUT  \u2014  Expenses / Payments");
    if (!draw_table<db::ReportCashRow>(
            layout, [&](const auto& sink) { model.cash(side, sink); }, "",
            {{"#", "ID", "Time", "Category", "Description",
              fmt::format("Amount ({})", model.currency())},
             {13, 18, 20, 35, 105, 30},
             {5}},
            pdf_cash_cells)) {
        layout.note(in ? "No cash in entries for this date" : "No cash out entries for this date");
        return;
    }
    const CountedSum& sums = in ? model.totals().cash_in : model.totals().cash_out;
    layout.subheading(fmt::format("SUBTOTAL CASH {}: {} {}", in ? "IN" : "OUT", model.currency(),
                                  money_text(sums.amount)));
}

void cash_section(PdfReportLayout& layout, ReportModel& model) {
    layout.section_title("SECTION 5: CASH FLOW - ALL ENTRIES");
    cash_side(layout, model, CashSide::in);
    layout.move_down(1);
    cash_side(layout, model, CashSide::out);
    const double net = model.totals().net_cash();
    layout.subheading(fmt::format("NET CASH FLOW: {} {} ({})", model.currency(), money_text(net),
                                  net >= 0 ? "POSITIVE" : "NEGATIVE"));
    layout.move_down(2);
    layout.rule();
}

void draw_report(const fs::path& file, const ReportHead& head, ReportModel& model) {
    PdfReportLayout layout(file, head.title);
    layout.centred_text(layout.y() - 9, model.business_name(), PdfFont::bold, 18);
    layout.move_down(13);
    layout.text(head.heading_x, layout.y() - 3, head.heading, PdfFont::bold, 11.5);
    layout.move_down(8);
    layout.centred_text(layout.y() - 3,
                        fmt::format("{}   |   Generated: {}", head.period, report_clock_text()),
                        PdfFont::regular, 7.5);
    layout.move_down(7);
    layout.rule();
    items_section(layout, model);
    customers_section(layout, model);
    production_section(layout, model);
    sales_section(layout, model);
    orders_section(layout, model);
    returns_section(layout, model);
    cash_section(layout, model);
    pdf_section_summary(layout, model);
    layout.footer();
    layout.finish();
}

fs::path write_pdf(const fs::path& folder, const std::string& file_name, const ReportHead& head,
                   ReportSource& source) {
    const fs::path file = folder / file_name;
    replace_file_by(file, [&](const fs::path& temp) {
        ReportModel model(source);
        draw_report(temp, head, model);
    });
    return file;
}

}  // namespace

fs::path write_day_pdf(const fs::path& reports_folder, std::string_view date,
                       ReportSource& source) {
    require_report_date(date);
    return write_pdf(report_month_folder(reports_folder, date),
                     fmt::format("Business_Report_{}.pdf", date),
                     {fmt::format("Business Report {}", date), "DAILY BUSINESS REPORT", 100.2f,
                      fmt::format("Date: {}", date)},
                     source);
}

fs::path write_range_pdf(const fs::path& reports_folder, std::string_view start,
                         std::string_view end, ReportSource& source) {
    require_report_date(start);
    require_report_date(end);
    return write_pdf(
        report_month_folder(reports_folder, start),
        fmt::format("Business_Report_{}_to_{}.pdf", start, end),
        {fmt::format("Business Report {} to {}", start, end), "BUSINESS REPORT - DATE RANGE", 84.1f,
         fmt::format("Period: {} to {}", start, end)},
        source);
}

}  // namespace tillora
