#include "services/reports/report_pdf.h"

#include <fmt/format.h>

#include <string>

#include "db/records/settings_records.h"
#include "services/reports/pdf_record_summary.h"
#include "services/reports/pdf_report_layout.h"
#include "services/reports/pdf_report_rows.h"
#include "services/reports/report_files.h"
#include "services/reports/report_values.h"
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

// Draws one section's table and its closing totals line.
void table_with_totals(PdfReportLayout& layout, const PdfTable& table, const PdfTableRows& rows,
                       std::string_view totals) {
    layout.table(table, rows);
    layout.subheading(totals);
    layout.move_down(2);
    layout.rule();
}

void items_section(PdfReportLayout& layout, const ReportData& items) {
    if (items.empty()) return;
    layout.section_title("SECTION 1: ITEMS ADDED TODAY");
    const PdfTableRows rows = pdf_items_rows(items);
    table_with_totals(
        layout,
        {{"#", "Item Name", "Category", "Cost", "Selling", "Unit", "Low Stock", "Stock", "Time"},
         {8, 45, 35, 22, 22, 20, 25, 22, 20},
         {3, 4, 6, 7}},
        rows, fmt::format("Total New Items: {}", rows.size()));
}

void customers_section(PdfReportLayout& layout, const ReportData& customers) {
    if (customers.empty()) return;
    layout.section_title("SECTION 2: CUSTOMERS ADDED TODAY");
    const PdfTableRows rows = pdf_customers_rows(customers);
    table_with_totals(
        layout,
        {{"#", "Customer Name", "Phone", "Address", "Status", "Time"}, {8, 55, 35, 95, 25, 20}, {}},
        rows, fmt::format("Total New Customers: {}", rows.size()));
}

void production_section(PdfReportLayout& layout, const ReportData& production,
                        std::string_view currency) {
    if (production.empty()) return;
    layout.section_title("SECTION 3: PRODUCTION ENTRIES");
    ProductionSums sums;
    const PdfTableRows rows = pdf_production_rows(production, sums);
    table_with_totals(layout,
                      {{"#", "ID", "Time", "Item Name", "Category", "Qty", "Unit",
                        fmt::format("Unit Cost ({})", currency),
                        fmt::format("Total Cost ({})", currency), "Notes"},
                       {8, 15, 18, 45, 30, 15, 15, 28, 28, 35},
                       {5, 7, 8}},
                      rows,
                      fmt::format("Total: {} entries  |  Qty: {}  |  Cost: {} {}", rows.size(),
                                  number_text(sums.quantity), currency, money_text(sums.cost)));
}

void sales_section(PdfReportLayout& layout, const ReportData& sales, std::string_view currency) {
    layout.section_title("SECTION 4: SALES HISTORY - ALL TRANSACTIONS");
    if (sales.empty()) {
        layout.note("No sales recorded for this date");
        layout.rule();
        return;
    }
    SalesSums sums;
    const PdfTableRows rows = pdf_sales_rows(sales, sums);
    layout.table(
        {{"#", "ID", "Time", "Customer", "Phone", "Item", "Cat", "Qty",
          fmt::format("Price ({})", currency), fmt::format("Total ({})", currency), "Pay", "Notes"},
         {7, 13, 16, 30, 24, 35, 22, 10, 22, 20, 17, 22},
         {7, 8, 9}},
        rows);
    layout.subheading(fmt::format("GRAND TOTAL: {} transactions  |  Qty: {}  |  Total: {} {}",
                                  rows.size(), number_text(sums.quantity), currency,
                                  money_text(sums.amount)));
    layout.heading("Payment Breakdown:");
    layout.note(fmt::format("  Cash: {} {}   |   Online: {} {}   |   Credit: {} {}", currency,
                            money_text(sums.cash), currency, money_text(sums.online), currency,
                            money_text(sums.credit)));
    layout.move_down(2);
    layout.rule();
}

void orders_section(PdfReportLayout& layout, const ReportData& orders, std::string_view currency) {
    if (orders.empty()) return;
    layout.section_title("SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)");
    OrderSums sums;
    const PdfTableRows rows = pdf_orders_rows(orders, sums);
    table_with_totals(
        layout,
        {{"#", "Order ID", "Time", "Customer", "Items", "Pay",
          fmt::format("Subtotal ({})", currency), fmt::format("Disc ({})", currency),
          fmt::format("Tax ({})", currency), fmt::format("Total ({})", currency), "Status"},
         {7, 15, 16, 32, 12, 18, 28, 22, 22, 25, 22},
         {4, 6, 7, 8, 9}},
        rows,
        fmt::format("TOTALS: {} orders  |  Sub: {} {}  |  Disc: {} {}  |  Tax: {} {}  |  Total: "
                    "{} {}",
                    rows.size(), currency, money_text(sums.subtotal), currency,
                    money_text(sums.discount), currency, money_text(sums.tax), currency,
                    money_text(sums.total)));
}

void returns_section(PdfReportLayout& layout, const ReportData& returns,
                     std::string_view currency) {
    if (returns.empty()) return;
    layout.section_title("SECTION 4C: RETURNS / REFUNDS");
    ReturnSums sums;
    const PdfTableRows rows = pdf_returns_rows(returns, sums);
    table_with_totals(
        layout,
        {{"#", "Ret ID", "Ord ID", "Time", "Customer", "Type", "Items",
          fmt::format("Sub ({})", currency), fmt::format("Tax ({})", currency),
          fmt::format("Total ({})", currency), "Reason"},
         {7, 15, 15, 16, 28, 16, 42, 22, 18, 22, 28},
         {7, 8, 9}},
        rows,
        fmt::format("TOTALS: {} returns  |  Sub: {} {}  |  Tax: {} {}  |  Refunded: {} {}",
                    rows.size(), currency, money_text(sums.subtotal), currency,
                    money_text(sums.tax), currency, money_text(sums.refunded)));
}

// The entries whose type is exactly the given one ("IN" or "OUT"), in list order.
std::vector<const ReportData*> cash_entries(const ReportData& cash, std::string_view type) {
    std::vector<const ReportData*> entries;
    for (const ReportData& entry : cash) {
        const ReportData& value = report_field(entry, "type");
        if (value.is_string() && value.get_ref<const std::string&>() == type) {
            entries.push_back(&entry);
        }
    }
    return entries;
}

// One side of the cash book under its heading; answers the side's sum.
double cash_side(PdfReportLayout& layout, const ReportData& cash, std::string_view type,
                 std::string_view currency) {
    const bool in = type == "IN";
    layout.heading(in ? "CASH IN  \u2014  Money Received"
                      : "CASH OUT  \u2014  Expenses / Payments");
    const std::vector<const ReportData*> entries = cash_entries(cash, type);
    double sum = 0;
    if (entries.empty()) {
        layout.note(in ? "No cash in entries for this date" : "No cash out entries for this date");
        return sum;
    }
    const PdfTableRows rows = pdf_cash_rows(entries, sum);
    layout.table(
        {{"#", "ID", "Time", "Category", "Description", fmt::format("Amount ({})", currency)},
         {8, 18, 20, 35, 110, 30},
         {5}},
        rows);
    layout.subheading(fmt::format("SUBTOTAL CASH {}: {} {}", type, currency, money_text(sum)));
    return sum;
}

void cash_section(PdfReportLayout& layout, const ReportData& cash, std::string_view currency) {
    layout.section_title("SECTION 5: CASH FLOW - ALL ENTRIES");
    const double in = cash_side(layout, cash, "IN", currency);
    layout.move_down(1);
    const double out = cash_side(layout, cash, "OUT", currency);
    const double net = in - out;
    layout.subheading(fmt::format("NET CASH FLOW: {} {} ({})", currency, money_text(net),
                                  net >= 0 ? "POSITIVE" : "NEGATIVE"));
    layout.move_down(2);
    layout.rule();
}

void draw_report(const fs::path& file, const ReportHead& head, const ReportData& report) {
    const ReportData& settings = report_field(report, "settings");
    const std::string currency = report_text(settings, "currency", "PKR");
    PdfReportLayout layout(file, head.title);
    layout.centred_text(layout.y() - 9, db::business_name_of(json(settings)), PdfFont::bold, 18);
    layout.move_down(13);
    layout.text(head.heading_x, layout.y() - 3, head.heading, PdfFont::bold, 11.5);
    layout.move_down(8);
    layout.centred_text(layout.y() - 3,
                        fmt::format("{}   |   Generated: {}", head.period, report_clock_text()),
                        PdfFont::regular, 7.5);
    layout.move_down(7);
    layout.rule();
    items_section(layout, report_list(report, "itemsAdded"));
    customers_section(layout, report_list(report, "customersAdded"));
    production_section(layout, report_list(report, "production"), currency);
    sales_section(layout, report_list(report, "sales"), currency);
    orders_section(layout, report_list(report, "orders"), currency);
    returns_section(layout, report_list(report, "returns"), currency);
    cash_section(layout, report_list(report, "cash"), currency);
    pdf_section_summary(layout, report, currency);
    layout.footer();
    layout.finish();
}

fs::path write_pdf(const fs::path& folder, const std::string& file_name, const ReportHead& head,
                   const ReportData& report) {
    const fs::path file = folder / file_name;
    replace_file_by(file, [&](const fs::path& temp) { draw_report(temp, head, report); });
    return file;
}

}  // namespace

fs::path write_day_pdf(const fs::path& reports_folder, std::string_view date,
                       const ReportData& report) {
    require_report_date(date);
    return write_pdf(report_month_folder(reports_folder, date),
                     fmt::format("Business_Report_{}.pdf", date),
                     {fmt::format("Business Report {}", date), "DAILY BUSINESS REPORT", 100.2f,
                      fmt::format("Date: {}", date)},
                     report);
}

fs::path write_range_pdf(const fs::path& reports_folder, std::string_view start,
                         std::string_view end, const ReportData& report) {
    require_report_date(start);
    require_report_date(end);
    return write_pdf(
        report_month_folder(reports_folder, start),
        fmt::format("Business_Report_{}_to_{}.pdf", start, end),
        {fmt::format("Business Report {} to {}", start, end), "BUSINESS REPORT - DATE RANGE", 84.1f,
         fmt::format("Period: {} to {}", start, end)},
        report);
}

}  // namespace tillora
