#include "services/reports/report_sheet.h"

#include <fmt/format.h>

#include <string_view>

#include "db/cash_book_links.h"
#include "db/records/settings_records.h"
#include "services/reports/report_values.h"
#include "util/command_error.h"
#include "util/money_text.h"
#include "util/number_text.h"
#include "util/utf8.h"

namespace tillora {
namespace {

using Json = ReportData;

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

size_t count_method(const Json& sales, std::string_view method) {
    size_t count = 0;
    for (const Json& row : sales) {
        const Json& value = report_field(row, "payment_method");
        if (value.is_string() && value.get_ref<const std::string&>() == method) ++count;
    }
    return count;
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
    void headers(lxw_row_t row, std::initializer_list<std::string_view> names) {
        lxw_col_t col = 0;
        for (std::string_view name : names) text(row, col++, name, m_formats.header);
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

// Each section writer takes the row where it starts and answers where the next one starts.

lxw_row_t items_section(Cells& cells, lxw_row_t s, const Json& items) {
    if (items.empty()) return s;
    const lxw_row_t h = cells.frame(s, "SECTION 1: ITEMS ADDED TODAY");
    cells.headers(h, {"#", "Item Name", "Category", "Cost Price", "Selling Price", "Unit Type",
                      "Low Stock Threshold", "Current Stock", "Time Added"});
    lxw_row_t r = h + 1;
    for (const Json& item : items) {
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_text(item, "name"));
        cells.text(r, 2, report_text(item, "category"));
        cells.number(r, 3, report_number(item, "cost_price"));
        cells.number(r, 4, report_number(item, "selling_price"));
        cells.text(r, 5, report_text(item, "unit_type"));
        cells.number(r, 6, report_number(item, "low_stock_threshold"));
        cells.number(r, 7, report_number(item, "stock"));
        cells.text(r, 8, report_time(item, "created_at"));
        ++r;
    }
    cells.bold(r + 1, 0, fmt::format("Total New Items: {}", items.size()));
    return r + 3;
}

lxw_row_t customers_section(Cells& cells, lxw_row_t s, const Json& customers) {
    if (customers.empty()) return s;
    const lxw_row_t h = cells.frame(s, "SECTION 2: CUSTOMERS ADDED TODAY");
    cells.headers(h, {"#", "Customer Name", "Phone Number", "Address", "Status", "Time Added"});
    lxw_row_t r = h + 1;
    for (const Json& customer : customers) {
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_text(customer, "name"));
        cells.text(r, 2, report_text(customer, "phone"));
        cells.text(r, 3, report_text(customer, "address", "-"));
        cells.text(r, 4, report_text(customer, "status", "active"));
        cells.text(r, 5, report_time(customer, "created_at"));
        ++r;
    }
    cells.bold(r + 1, 0, fmt::format("Total New Customers: {}", customers.size()));
    return r + 3;
}

lxw_row_t production_section(Cells& cells, lxw_row_t s, const Json& production,
                             std::string_view currency) {
    if (production.empty()) return s;
    const lxw_row_t h = cells.frame(s, "SECTION 3: PRODUCTION ENTRIES");
    cells.headers(h, {"#", "Entry ID", "Time", "Item Name", "Category", "Quantity", "Unit",
                      fmt::format("Unit Cost ({})", currency),
                      fmt::format("Total Cost ({})", currency), "Notes"});
    lxw_row_t r = h + 1;
    double quantities = 0;
    double costs = 0;
    for (const Json& entry : production) {
        const double quantity = report_number(entry, "quantity");
        const double total_cost = report_number(entry, "total_cost");
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id(entry, "id"));
        cells.text(r, 2, report_time(entry, "created_at"));
        cells.text(r, 3, report_text(entry, "item_name"));
        cells.text(r, 4, report_text(entry, "category"));
        cells.number(r, 5, quantity);
        cells.text(r, 6, report_text(entry, "unit_type"));
        cells.number(r, 7, quantity > 0 ? total_cost / quantity : 0);
        cells.number(r, 8, total_cost);
        cells.text(r, 9, report_text(entry, "notes"));
        quantities += quantity;
        costs += total_cost;
        ++r;
    }
    cells.text(r + 1, 3, "TOTAL");
    cells.number(r + 1, 5, quantities);
    cells.number(r + 1, 8, costs);
    cells.bold(r + 2, 0, fmt::format("Total Production Entries: {}", production.size()));
    return r + 4;
}

lxw_row_t sales_section(Cells& cells, lxw_row_t s, const Json& sales, std::string_view currency) {
    const lxw_row_t h = cells.frame(s, "SECTION 4: SALES HISTORY - ALL TRANSACTIONS");
    lxw_row_t t = h + 1;
    if (sales.empty()) {
        cells.text(h, 0, "No sales recorded for this date");
    } else {
        cells.headers(h, {"#", "Sale ID", "Time", "Customer Name", "Customer Phone", "Item Name",
                          "Category", "Qty", fmt::format("Unit Price ({})", currency),
                          fmt::format("Total ({})", currency), "Payment", "Notes"});
        lxw_row_t r = h + 1;
        double quantities = 0, totals = 0, cash = 0, online = 0, credit = 0;
        for (const Json& sale : sales) {
            const double quantity = report_number(sale, "quantity");
            const double total = report_number(sale, "total_amount");
            cells.number(r, 0, static_cast<double>(r - h));
            cells.text(r, 1, report_id(sale, "id"));
            cells.text(r, 2, report_time(sale, "created_at"));
            cells.text(r, 3, report_text(sale, "customer_name", "Walk-in Customer"));
            cells.text(r, 4, report_text(sale, "customer_phone", "-"));
            cells.text(r, 5, report_text(sale, "item_name"));
            cells.text(r, 6, report_text(sale, "category"));
            cells.number(r, 7, quantity);
            cells.number(r, 8, report_number(sale, "selling_price"));
            cells.number(r, 9, total);
            cells.text(r, 10, report_upper_text(sale, "payment_method", "cash"));
            cells.text(r, 11, report_text(sale, "notes"));
            // A sale without a method text counts as cash money but not as a cash sale.
            const Json& method = report_field(sale, "payment_method");
            if (!method.is_string() || method == "cash") cash += total;
            if (method == "online") online += total;
            if (method == "credit") credit += total;
            quantities += quantity;
            totals += total;
            ++r;
        }
        cells.bold(r + 1, 3, "GRAND TOTAL");
        cells.number(r + 1, 7, quantities);
        cells.number(r + 1, 9, totals);
        cells.text(r + 3, 3, "PAYMENT BREAKDOWN:");
        const struct {
            const char* label;
            const char* method;
            double sum;
        } breakdown[] = {
            {"Cash", "cash", cash}, {"Online", "online", online}, {"Credit", "credit", credit}};
        lxw_row_t line = r + 4;
        for (const auto& [label, method_text, sum] : breakdown) {
            cells.text(
                line, 3,
                fmt::format("{} Sales: {} transactions", label, count_method(sales, method_text)));
            cells.number(line, 9, sum);
            ++line;
        }
        t = r + 7;
    }
    cells.bold(t + 1, 0, fmt::format("Total Sales Transactions: {}", sales.size()));
    return t + 3;
}

lxw_row_t orders_section(Cells& cells, lxw_row_t s, const Json& orders, std::string_view currency) {
    if (orders.empty()) return s;
    const lxw_row_t h = cells.frame(s, "SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)");
    cells.headers(h, {"#", "Order ID", "Time", "Customer", "Items", "Payment",
                      fmt::format("Subtotal ({})", currency), "Discount %",
                      fmt::format("Discount ({})", currency), fmt::format("Tax ({})", currency),
                      fmt::format("Total ({})", currency), "Status"});
    lxw_row_t r = h + 1;
    double subtotals = 0, discounts = 0, taxes = 0, totals = 0;
    for (const Json& order : orders) {
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id(order, "id"));
        cells.text(r, 2, report_time(order, "created_at"));
        cells.text(r, 3, report_text(order, "customer_name", "Walk-in"));
        cells.number(r, 4, report_number(order, "item_count"));
        cells.text(r, 5, report_upper_text(order, "payment_method", "cash"));
        const double subtotal = report_lenient(order, "subtotal");
        const double discount = report_lenient(order, "discount_amount");
        const double tax = report_lenient(order, "tax_amount");
        const double total = report_lenient(order, "total_amount");
        cells.number(r, 6, subtotal);
        cells.number(r, 7, report_lenient(order, "discount_percent"));
        cells.number(r, 8, discount);
        cells.number(r, 9, tax);
        cells.number(r, 10, total);
        cells.text(r, 11, report_upper_text(order, "status", "completed"));
        subtotals += subtotal;
        discounts += discount;
        taxes += tax;
        totals += total;
        ++r;
    }
    cells.bold(r + 1, 3, "TOTALS");
    cells.number(r + 1, 6, subtotals);
    cells.number(r + 1, 8, discounts);
    cells.number(r + 1, 9, taxes);
    cells.number(r + 1, 10, totals);
    cells.bold(r + 2, 0, fmt::format("Total Orders: {}", orders.size()));
    return r + 4;
}

lxw_row_t returns_section(Cells& cells, lxw_row_t s, const Json& returns,
                          std::string_view currency) {
    if (returns.empty()) return s;
    const lxw_row_t h = cells.frame(s, "SECTION 4C: RETURNS / REFUNDS");
    cells.headers(h, {"#", "Return ID", "Order ID", "Time", "Customer", "Type", "Items Returned",
                      fmt::format("Subtotal ({})", currency), fmt::format("Tax ({})", currency),
                      fmt::format("Total Refund ({})", currency), "Reason"});
    lxw_row_t r = h + 1;
    double subtotals = 0, taxes = 0, totals = 0;
    for (const Json& item : returns) {
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id(item, "id"));
        cells.text(r, 2, report_id(item, "order_id"));
        cells.text(r, 3, report_time(item, "created_at"));
        cells.text(r, 4, report_text(item, "customer_name", "Walk-in"));
        cells.text(r, 5, report_upper_text(item, "return_type", "full"));
        cells.text(r, 6, report_text(item, "items_summary", "-"));
        const double subtotal = report_lenient(item, "items_subtotal");
        const double tax = report_lenient(item, "tax_amount");
        const double total = report_lenient(item, "total_amount");
        cells.number(r, 7, subtotal);
        cells.number(r, 8, tax);
        cells.number(r, 9, total);
        cells.text(r, 10, report_text(item, "reason", "-"));
        subtotals += subtotal;
        taxes += tax;
        totals += total;
        ++r;
    }
    cells.bold(r + 1, 5, "TOTALS");
    cells.number(r + 1, 7, subtotals);
    cells.number(r + 1, 8, taxes);
    cells.number(r + 1, 9, totals);
    cells.bold(r + 2, 0, fmt::format("Total Returns: {}", returns.size()));
    return r + 4;
}

struct CashTotals {
    size_t in_count = 0;
    size_t out_count = 0;
    double in = 0;
    double out = 0;
};

// One list of entries of a type under its bold label and a single rule; answers the row after
// the list's block and adds the list to the totals.
lxw_row_t cash_list(Cells& cells, lxw_row_t label_row, const Json& cash, const char* type,
                    std::string_view currency, size_t& count, double& total) {
    const bool in = std::string_view(type) == "IN";
    cells.bold(label_row, 0, in ? "CASH IN (Money Received)" : "CASH OUT (Expenses/Payments)");
    cells.text(label_row + 1, 0, k_single_rule);
    const lxw_row_t h = label_row + 2;
    lxw_row_t r = h + 1;
    for (const Json& entry : cash) {
        const Json& entry_type = report_field(entry, "type");
        if (!entry_type.is_string() || entry_type.get_ref<const std::string&>() != type) continue;
        if (count == 0) {
            cells.headers(h, {"#", "Entry ID", "Time", "Category", "Description",
                              fmt::format("Amount ({})", currency)});
        }
        const double amount = report_number(entry, "amount");
        cells.number(r, 0, static_cast<double>(++count));
        cells.text(r, 1, report_id(entry, "id"));
        cells.text(r, 2, report_time(entry, "created_at"));
        cells.text(r, 3, report_text(entry, "category", "Other"));
        cells.text(r, 4,
                   db::shown_cash_description(report_text(entry, "category"),
                                              report_text(entry, "description")));
        cells.number(r, 5, amount);
        total += amount;
        ++r;
    }
    if (count == 0) {
        cells.text(h, 0,
                   in ? "No cash in entries for this date" : "No cash out entries for this date");
        return h + 1;
    }
    cells.bold(r + 1, 4, in ? "SUBTOTAL CASH IN" : "SUBTOTAL CASH OUT");
    cells.number(r + 1, 5, total);
    return r + 2;
}

const char* direction(double net) { return net >= 0 ? "POSITIVE" : "NEGATIVE"; }

// Section 5, the cash book; answers the row of the summary's headers (v+10).
lxw_row_t cash_section(Cells& cells, lxw_row_t s, const Json& cash, std::string_view currency,
                       CashTotals& totals) {
    const lxw_row_t h = cells.frame(s, "SECTION 5: CASH FLOW - ALL ENTRIES");
    const lxw_row_t u = cash_list(cells, h, cash, "IN", currency, totals.in_count, totals.in);
    const lxw_row_t v =
        cash_list(cells, u + 1, cash, "OUT", currency, totals.out_count, totals.out);
    const double net = totals.in - totals.out;
    cells.text(v + 1, 0, k_single_rule);
    cells.bold(v + 2, 4, "NET CASH FLOW");
    cells.number(v + 2, 5, net);
    cells.text(v + 2, 6, direction(net));
    cells.text(v + 3, 0, k_single_rule);
    cells.bold(v + 4, 0, fmt::format("Total Cash Flow Entries: {}", cash.size()));
    cells.frame(v + 6, "SECTION 6: RECORD SUMMARY");
    return v + 10;
}

void summary_section(Cells& cells, lxw_row_t h, const Json& report, std::string_view currency,
                     const CashTotals& cash, const std::string& generated) {
    const Json& production = report_list(report, "production");
    const Json& sales = report_list(report, "sales");
    const Json& returns = report_list(report, "returns");
    cells.headers(h, {"Category", "", "Count", "Details"});
    auto count_row = [&](lxw_row_t row, std::string_view label, size_t count,
                         std::string_view details) {
        cells.text(row, 0, label);
        cells.number(row, 2, static_cast<double>(count));
        cells.text(row, 3, details);
    };
    const double sales_total = report_sum(sales, "total_amount");
    const double production_cost = report_sum(production, "total_cost");
    count_row(h + 1, "New Items Added", report_list(report, "itemsAdded").size(), "");
    count_row(h + 2, "New Customers Added", report_list(report, "customersAdded").size(), "");
    count_row(h + 3, "Production Entries", production.size(),
              fmt::format("Qty: {}, Cost: {}", number_text(report_sum(production, "quantity")),
                          money_text(currency, production_cost)));
    count_row(h + 4, "Sales Transactions", sales.size(),
              fmt::format("Qty: {}, Revenue: {}", number_text(report_sum(sales, "quantity")),
                          money_text(currency, sales_total)));
    lxw_row_t q = h + 5;
    const double tax = report_lenient_sum(report_list(report, "orders"), "tax_amount");
    if (tax > 0) {
        cells.text(q, 0, "Tax Collected");
        cells.text(q, 3, fmt::format("Total: {}", money_text(currency, tax)));
        ++q;
    }
    if (!returns.empty()) {
        count_row(q, "Returns/Refunds", returns.size(),
                  fmt::format("Refunded: {} (incl. Tax: {})",
                              money_text(currency, report_lenient_sum(returns, "total_amount")),
                              money_text(currency, report_lenient_sum(returns, "tax_amount"))));
        ++q;
    }
    count_row(q, "Cash In Entries", cash.in_count,
              fmt::format("Total: {}", money_text(currency, cash.in)));
    count_row(q + 1, "Cash Out Entries", cash.out_count,
              fmt::format("Total: {}", money_text(currency, cash.out)));
    cells.text(q + 2, 0, k_single_rule);
    const double net = cash.in - cash.out;
    cells.bold(q + 3, 0, "Net Cash Flow");
    cells.text(q + 3, 3, fmt::format("{} ({})", money_text(currency, net), direction(net)));
    cells.bold(q + 4, 0, "Gross Profit");
    cells.text(q + 4, 3, money_text(currency, sales_total - production_cost));
    cells.text(q + 6, 0, k_double_rule);
    cells.text(q + 7, 0, fmt::format("Report Generated: {}", generated));
    cells.text(q + 8, 0, k_double_rule);
}

}  // namespace

void build_report_sheet(lxw_worksheet* sheet, const ReportFormats& formats,
                        const ReportSheetHead& head, const ReportData& report) {
    const Json& settings = report_field(report, "settings");
    const std::string currency = report_text(settings, "currency", "PKR");
    Cells cells(sheet, formats);
    cells.text(0, 0, db::business_name_of(json(settings)));
    cells.text(1, 0, head.title);
    cells.text(2, 0, head.date_line);
    cells.text(3, 0, fmt::format("Generated: {}", head.generated));
    lxw_row_t row = 5;
    row = items_section(cells, row, report_list(report, "itemsAdded"));
    row = customers_section(cells, row, report_list(report, "customersAdded"));
    row = production_section(cells, row, report_list(report, "production"), currency);
    row = sales_section(cells, row, report_list(report, "sales"), currency);
    row = orders_section(cells, row, report_list(report, "orders"), currency);
    row = returns_section(cells, row, report_list(report, "returns"), currency);
    CashTotals cash;
    row = cash_section(cells, row, report_list(report, "cash"), currency, cash);
    summary_section(cells, row, report, currency, cash, head.generated);
}

void set_report_column_widths(lxw_worksheet* sheet) {
    constexpr double widths[] = {5, 10, 10, 25, 18, 28, 15, 6, 15, 15, 12, 30};
    for (lxw_col_t col = 0; col < std::size(widths); ++col) {
        worksheet_set_column(sheet, col, col, widths[col], nullptr);
    }
}

}  // namespace tillora
