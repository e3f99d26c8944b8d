/*
 * Lays a report out on one worksheet from top to bottom: a heading, the sections with their rows
 * and totals, then a summary. Each section's writer gets its start row, pulls its rows from the
 * model through a callback and returns the row where the next part starts, so the layout rests on
 * that number being passed along. Every cell goes through Cells, which makes text storable, rounds
 * amounts and turns a failed write into an exception. The row offsets used here are repeated as
 * constants in report_sheet_rows() and have to change together with them.
 */
#include "services/reports/report_sheet.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "db/reads/cash_book_links.h"
#include "services/reports/report_values.h"
#include "services/sales/cash_book_texts.h"
#include "util/command_error.h"
#include "util/money_text.h"
#include "util/number_text.h"
#include "util/utf8.h"

namespace tillora {
namespace {

// The most characters a cell holds; the spreadsheet programs refuse a longer text.
constexpr size_t k_cell_characters = 32'767;
// A rule stands in column 0, only 5 characters wide, and shows in full because spreadsheets let a
// long text run over empty cells to its right; its row must hold nothing else. Written as a
// string, it is not taken for a formula despite its equals signs.
const std::string k_double_rule(120, '=');
const std::string k_single_rule(120, '-');

// The text as a cell may hold it: malformed UTF-8 and the control characters that XML cannot
// carry become U+FFFD, and the text is cut after k_cell_characters characters.
std::string cell_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t characters = 0;
    // The limit counts characters, not bytes, and a replacement counts as one: A, a 0x01 byte and
    // B give 3 characters in 5 bytes.
    for (size_t i = 0; i < text.size() && characters < k_cell_characters; ++characters) {
        const size_t length = utf8_sequence_length(text, i);
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // byte is unsigned because bytes from 0x80 up are negative where char is signed, and would
        // pass for controls. A NUL is a control too and gets replaced, so the c_str() in text()
        // does not end early.
        const bool xml_control = byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
        if (length == 0 || xml_control) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte only, so that a valid character right after a bad byte is kept.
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
    // Keeps a reference to the formats and a plain pointer to the sheet, so both must outlive the
    // object. The writers below go through the rows in ascending order, which libxlsxwriter
    // requires when a workbook is in constant-memory mode.
    Cells(lxw_worksheet* sheet, const ReportFormats& formats)
        : m_sheet(sheet), m_formats(formats) {}

    // An empty value leaves its cell unwritten, without even the format. The cut in cell_text()
    // matters here: libxlsxwriter rejects a string over the limit, and check() would then end the
    // whole report.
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
        // 12.3456 becomes 1234.56, then 1235, then 12.35. An amount of -0.004 rounds to -0, which
        // the addition below turns into 0.
        const double cents = std::round(finite_number(value) * 100) / 100;
        check(worksheet_write_number(m_sheet, row, col, cents + 0.0, m_formats.money));
    }
    // At the thousandth a quantity is kept at, so that no binary noise shows in its digits.
    void quantity(lxw_row_t row, lxw_col_t col, double value) {
        // 0.1 + 0.2, held as 0.30000000000000004, comes out as 0.3.
        const double thousandths = std::round(finite_number(value) * 1000) / 1000;
        check(worksheet_write_number(m_sheet, row, col, thousandths + 0.0, nullptr));
    }
    // The names may view temporaries, such as a fmt::format result in the caller's list; these
    // live until the call is over, so no view may be kept. An empty name still uses up its column.
    void headers(lxw_row_t row, std::initializer_list<std::string_view> names) {
        lxw_col_t col = 0;
        for (std::string_view name : names) text(row, col++, name, m_formats.header);
    }
    // Double rule, title, double rule, then a blank row; answers the row of the column headers.
    lxw_row_t frame(lxw_row_t start, std::string_view title) {
        // From start 5 the rules fall on rows 5 and 7 and the title on 6; row 8 stays blank and
        // the headers belong on 9, counted from zero.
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

// Each section writer takes the row where it starts and answers where the next one starts. A
// section without rows writes nothing (sales and cash write their note), so each one frames
// itself at its first row.

lxw_row_t items_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    // A 0 in r means that no item has come yet; it cannot be a real row, since the first section
    // starts at row 5.
    lxw_row_t h = 0;
    lxw_row_t r = 0;
    model.items([&](const db::ReportItemRow& item) {
        if (r == 0) {
            h = cells.frame(s, "SECTION 1: ITEMS ADDED TODAY");
            cells.headers(h, {"#", "Item Name", "Category", "Cost Price", "Selling Price",
                              "Unit Type", "Low Stock Threshold", "Current Stock", "Time Added"});
            r = h + 1;
        }
        // r - h numbers the items from 1. With s = 5 the headers are on row 9; two items fill rows
        // 10 and 11, the total goes on 13 and the next section starts on 15.
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, item.name);
        cells.text(r, 2, text_or(item.category));
        cells.money(r, 3, item.cost_price);
        cells.money(r, 4, item.selling_price);
        cells.text(r, 5, text_or(item.unit_type));
        cells.number(r, 6, static_cast<double>(item.low_stock_threshold.value_or(0)));
        cells.quantity(r, 7, item.stock);
        cells.text(r, 8, report_time_text(item.created_at));
        ++r;
    });
    if (r == 0) return s;
    cells.bold(r + 1, 0, fmt::format("Total New Items: {}", model.totals().items));
    return r + 3;
}

// Works as items_section() does: the first customer writes the frame and headers, and without one
// s is handed on unchanged. With n customers the next section starts at s + 8 + n.
lxw_row_t customers_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    lxw_row_t h = 0;
    lxw_row_t r = 0;
    model.customers([&](const db::ReportCustomerRow& customer) {
        if (r == 0) {
            h = cells.frame(s, "SECTION 2: CUSTOMERS ADDED TODAY");
            cells.headers(
                h, {"#", "Customer Name", "Phone Number", "Address", "Status", "Time Added"});
            r = h + 1;
        }
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, customer.name);
        cells.text(r, 2, text_or(customer.phone));
        cells.text(r, 3, text_or(customer.address, "-"));
        cells.text(r, 4, text_or(customer.status, "active"));
        cells.text(r, 5, report_time_text(customer.created_at));
        ++r;
    });
    if (r == 0) return s;
    cells.bold(r + 1, 0, fmt::format("Total New Customers: {}", model.totals().customers));
    return r + 3;
}

// Closes with two rows, the sums and the count, where items and customers have one, so the next
// section starts at s + 9 + n for n entries.
lxw_row_t production_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const std::string& currency = model.currency();
    lxw_row_t h = 0;
    lxw_row_t r = 0;
    model.production([&](const db::ReportProductionRow& entry) {
        if (r == 0) {
            h = cells.frame(s, "SECTION 3: PRODUCTION ENTRIES");
            cells.headers(h, {"#", "Entry ID", "Time", "Item Name", "Category", "Quantity", "Unit",
                              fmt::format("Unit Cost ({})", currency),
                              fmt::format("Total Cost ({})", currency), "Notes"});
            r = h + 1;
        }
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id_text(entry.id));
        cells.text(r, 2, report_time_text(entry.created_at));
        cells.text(r, 3, entry.item_name);
        cells.text(r, 4, text_or(entry.category));
        cells.quantity(r, 5, entry.quantity);
        cells.text(r, 6, text_or(entry.unit_type));
        // The unit cost is derived: 4 units for 10.00 show 2.50. A quantity of 0 or less shows 0,
        // which avoids a division by zero.
        cells.money(r, 7, entry.quantity > 0 ? entry.total_cost / entry.quantity : 0);
        cells.money(r, 8, entry.total_cost);
        cells.text(r, 9, text_or(entry.notes));
        ++r;
    });
    if (r == 0) return s;
    const ProductionTotals& sums = model.totals().production;
    cells.text(r + 1, 3, "TOTAL");
    cells.quantity(r + 1, 5, sums.quantity);
    cells.money(r + 1, 8, sums.cost);
    cells.bold(r + 2, 0, fmt::format("Total Production Entries: {}", sums.count));
    return r + 4;
}

lxw_row_t sales_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const std::string& currency = model.currency();
    // Framed before the walk, as this section appears even without sales. So r starts on a real
    // row, and the first sale is told by r == h + 1 instead of 0. The headers wait for that sale,
    // because otherwise row h takes the note.
    const lxw_row_t h = cells.frame(s, "SECTION 4: SALES HISTORY - ALL TRANSACTIONS");
    lxw_row_t r = h + 1;
    model.sales([&](const db::ReportSaleRow& sale) {
        if (r == h + 1) {
            cells.headers(h,
                          {"#", "Sale ID", "Time", "Customer Name", "Customer Phone", "Item Name",
                           "Category", "Qty", fmt::format("Unit Price ({})", currency),
                           fmt::format("Total ({})", currency), "Payment", "Notes"});
        }
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id_text(sale.id));
        cells.text(r, 2, report_time_text(sale.created_at));
        cells.text(r, 3, text_or(sale.customer_name, "Walk-in Customer"));
        cells.text(r, 4, text_or(sale.customer_phone, "-"));
        cells.text(r, 5, sale.item_name);
        cells.text(r, 6, text_or(sale.category));
        cells.quantity(r, 7, sale.quantity);
        cells.money(r, 8, sale.selling_price);
        cells.money(r, 9, sale.total_amount);
        cells.text(r, 10, upper_text_or(sale.payment_method, "cash"));
        cells.text(r, 11, text_or(sale.notes));
        ++r;
    });
    const SalesTotals& sums = model.totals().sales;
    // t is the row after the section's body: h + 1 behind the note, r + 7 behind the breakdown.
    // With s = 5 and three sales, h is 9 and r ends at 13; the grand total is on 14, the breakdown
    // on 16 to 19, t is 20, the count is on 21 and the next section starts on 23.
    lxw_row_t t = h + 1;
    // Relies on the totals counting the same rows as the walk: a count of 0 after written sales
    // would put the note over the headers.
    if (sums.count == 0) {
        cells.text(h, 0, "No sales recorded for this date");
    } else {
        cells.bold(r + 1, 3, "GRAND TOTAL");
        cells.quantity(r + 1, 7, sums.quantity);
        cells.money(r + 1, 9, sums.amount);
        cells.text(r + 3, 3, "PAYMENT BREAKDOWN:");
        const struct {
            const char* label;
            const CountedSum& sum;
        } breakdown[] = {{"Cash", sums.cash}, {"Online", sums.online}, {"Credit", sums.credit}};
        lxw_row_t line = r + 4;
        for (const auto& [label, sum] : breakdown) {
            cells.text(line, 3, fmt::format("{} Sales: {} transactions", label, sum.count));
            cells.money(line, 9, sum.amount);
            ++line;
        }
        t = r + 7;
    }
    cells.bold(t + 1, 0, fmt::format("Total Sales Transactions: {}", sums.count));
    return t + 3;
}

// Without orders it returns s and writes nothing; with n orders the next section starts at s + 9 +
// n.
lxw_row_t orders_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const std::string& currency = model.currency();
    lxw_row_t h = 0;
    lxw_row_t r = 0;
    model.orders([&](const db::ReportOrderRow& order) {
        if (r == 0) {
            h = cells.frame(s, "SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)");
            cells.headers(
                h, {"#", "Order ID", "Time", "Customer", "Items", "Payment",
                    fmt::format("Subtotal ({})", currency), "Discount %",
                    fmt::format("Discount ({})", currency), fmt::format("Tax ({})", currency),
                    fmt::format("Total ({})", currency), "Status"});
            r = h + 1;
        }
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id_text(order.id));
        cells.text(r, 2, report_time_text(order.created_at));
        cells.text(r, 3, text_or(order.customer_name, "Walk-in"));
        cells.number(r, 4, static_cast<double>(order.item_count));
        cells.text(r, 5, upper_text_or(order.payment_method, "cash"));
        cells.money(r, 6, order.subtotal);
        cells.number(r, 7, order.discount_percent.value_or(0));
        cells.money(r, 8, order.discount_amount.value_or(0));
        cells.money(r, 9, order.tax_amount.value_or(0));
        cells.money(r, 10, order.total_amount);
        cells.text(r, 11, upper_text_or(order.status, "completed"));
        ++r;
    });
    if (r == 0) return s;
    const OrderTotals& sums = model.totals().orders;
    // Discount percentages do not add up, so column 7 gets no total, unlike the money columns
    // around it.
    cells.bold(r + 1, 3, "TOTALS");
    cells.money(r + 1, 6, sums.subtotal);
    cells.money(r + 1, 8, sums.discount);
    cells.money(r + 1, 9, sums.tax);
    cells.money(r + 1, 10, sums.total);
    cells.bold(r + 2, 0, fmt::format("Total Orders: {}", sums.count));
    return r + 4;
}

lxw_row_t returns_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const std::string& currency = model.currency();
    lxw_row_t h = 0;
    lxw_row_t r = 0;
    model.returns([&](const db::ReportReturnRow& item) {
        if (r == 0) {
            h = cells.frame(s, "SECTION 4C: RETURNS / REFUNDS");
            cells.headers(
                h, {"#", "Return ID", "Order ID", "Time", "Customer", "Type", "Items Returned",
                    fmt::format("Subtotal ({})", currency), fmt::format("Tax ({})", currency),
                    fmt::format("Total Refund ({})", currency), "Reason"});
            r = h + 1;
        }
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id_text(item.id));
        cells.text(r, 2, report_id_text(item.order_id));
        cells.text(r, 3, report_time_text(item.created_at));
        cells.text(r, 4, text_or(item.customer_name, "Walk-in"));
        cells.text(r, 5, upper_text_or(item.return_type, "full"));
        cells.text(r, 6, text_or(item.items_summary, "-"));
        // returns() in report_sections.cpp sets the tax part as the refund less its lines, so
        // these three columns agree, as in 100.00 + 10.00 = 110.00.
        cells.money(r, 7, item.items_subtotal);
        cells.money(r, 8, item.tax_amount);
        cells.money(r, 9, item.total_amount);
        cells.text(r, 10, text_or(item.reason, "-"));
        ++r;
    });
    if (r == 0) return s;
    const ReturnTotals& sums = model.totals().returns;
    cells.bold(r + 1, 5, "TOTALS");
    cells.money(r + 1, 7, sums.subtotal);
    cells.money(r + 1, 8, sums.tax);
    cells.money(r + 1, 9, sums.refunded);
    cells.bold(r + 2, 0, fmt::format("Total Returns: {}", sums.count));
    return r + 4;
}

// One side of the cash book under its bold label and a single rule; answers the row after the
// list's block.
lxw_row_t cash_list(Cells& cells, lxw_row_t label_row, ReportModel& model, CashSide side) {
    const bool in = side == CashSide::in;
    cells.bold(label_row, 0, in ? "CASH IN (Money Received)" : "CASH OUT (Expenses/Payments)");
    cells.text(label_row + 1, 0, k_single_rule);
    // Row h takes the headers once an entry comes, or the note when none does. From label row 17,
    // two entries fill 20 and 21, the subtotal is on 23 and 24 is returned; with no entry it is
    // 20.
    const lxw_row_t h = label_row + 2;
    lxw_row_t r = h + 1;
    model.cash(side, [&](const db::ReportCashRow& entry) {
        if (r == h + 1) {
            cells.headers(h, {"#", "Entry ID", "Time", "Category", "Description",
                              fmt::format("Amount ({})", model.currency())});
        }
        cells.number(r, 0, static_cast<double>(r - h));
        cells.text(r, 1, report_id_text(entry.id));
        cells.text(r, 2, report_time_text(entry.created_at));
        cells.text(r, 3, text_or(entry.category, "Other"));
        // Gets the category without the "Other" fallback of the column before, so a missing
        // category is not passed on as one of that name.
        cells.text(r, 4,
                   shown_cash_description(text_or(entry.category), text_or(entry.description)));
        cells.money(r, 5, entry.amount);
        ++r;
    });
    const CountedSum& sums = in ? model.totals().cash_in : model.totals().cash_out;
    if (sums.count == 0) {
        cells.text(h, 0,
                   in ? "No cash in entries for this date" : "No cash out entries for this date");
        return h + 1;
    }
    cells.bold(r + 1, 4, in ? "SUBTOTAL CASH IN" : "SUBTOTAL CASH OUT");
    cells.money(r + 1, 5, sums.amount);
    return r + 2;
}

// A net of exactly 0 counts as POSITIVE.
const char* direction(double net) { return net >= 0 ? "POSITIVE" : "NEGATIVE"; }

// Section 5, the cash book; answers the row of the summary's headers (v+10).
lxw_row_t cash_section(Cells& cells, lxw_row_t s, ReportModel& model) {
    const lxw_row_t h = cells.frame(s, "SECTION 5: CASH FLOW - ALL ENTRIES");
    const lxw_row_t u = cash_list(cells, h, model, CashSide::in);
    const lxw_row_t v = cash_list(cells, u + 1, model, CashSide::out);
    const double net = model.totals().net_cash();
    cells.text(v + 1, 0, k_single_rule);
    cells.bold(v + 2, 4, "NET CASH FLOW");
    cells.money(v + 2, 5, net);
    cells.text(v + 2, 6, direction(net));
    cells.text(v + 3, 0, k_single_rule);
    cells.bold(v + 4, 0, fmt::format("Total Cash Flow Entries: {}", model.totals().cash_entries));
    // The frame's own result would be v + 10, the row returned below for the summary's headers.
    cells.frame(v + 6, "SECTION 6: RECORD SUMMARY");
    return v + 10;
}

void summary_section(Cells& cells, lxw_row_t h, const ReportModel& model,
                     const std::string& generated) {
    const ReportTotals& totals = model.totals();
    const BookFigures& figures = model.figures();
    // Amounts in the details are text with the currency, which a spreadsheet does not sum, unlike
    // the numeric cells of Cells::money().
    auto money = [&](double value) { return money_text(model.currency(), value); };
    // The empty name skips column 1, matching count_row(), which fills columns 0, 2 and 3.
    cells.headers(h, {"Category", "", "Count", "Details"});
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
    // Returns take a line only when there are some, which moves all that follows down by one;
    // hence the offsets from q instead of h.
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
    // The four figures fill q + 4 to q + 7 and leave line at q + 8, so the last rule is on q + 11:
    // h + 16, or h + 17 with returns.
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
    // Rows 0 to 3 hold the heading and row 4 stays blank. From here the order of the calls is the
    // order on the sheet, and each must get the row returned by the one before, or sections would
    // overwrite each other.
    lxw_row_t row = 5;
    row = items_section(cells, row, model);
    row = customers_section(cells, row, model);
    row = production_section(cells, row, model);
    row = sales_section(cells, row, model);
    row = orders_section(cells, row, model);
    row = returns_section(cells, row, model);
    row = cash_section(cells, row, model);
    summary_section(cells, row, model, head.generated);
}

// Works out from the counts alone how many rows build_report_sheet() spans, blank ones included.
// Each constant mirrors the offsets in a writer and must change with them. A report with nothing
// in it has 5 + 8 + 11 + 27 = 51 rows, the last at index 50.
std::size_t report_sheet_rows(const ReportCounts& counts) {
    // Each listed section takes its rows and its frame, header and totals rows, as written above.
    auto listed = [](std::size_t rows, std::size_t framing) { return rows ? rows + framing : 0; };
    std::size_t total = 5;
    total += listed(counts.items, 8) + listed(counts.customers, 8);
    total += listed(counts.production, 9);
    total += counts.sales ? counts.sales + 15 : 8;
    total += listed(counts.orders, 9) + listed(counts.returns, 9);
    // 4 rows of frame, then each side with its label, rule, headers or note, entries and closing
    // rows; the 6 and 4 of cash out include the blank row between the lists.
    total +=
        4 + (counts.cash_in ? counts.cash_in + 5 : 3) + (counts.cash_out ? counts.cash_out + 6 : 4);
    // 10 rows from the end of the cash lists to the summary's headers, then 17 from the headers to
    // the last rule, and one more for the returns line.
    total += 10 + 17 + (counts.returns ? 1 : 0);
    return total;
}

void set_report_column_widths(lxw_worksheet* sheet) {
    // One width per column, in characters, for columns 0 to 11; the sales and orders lists reach
    // the last of them. A further column would keep the default width unless added here.
    constexpr double widths[] = {5, 10, 10, 25, 18, 28, 15, 6, 15, 15, 12, 30};
    for (lxw_col_t col = 0; col < std::size(widths); ++col) {
        worksheet_set_column(sheet, col, col, widths[col], nullptr);
    }
}

}  // namespace tillora
