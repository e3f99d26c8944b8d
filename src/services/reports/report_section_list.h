/*
 * Describes each report section as a stateless type of compile-time tables and supplies the
 * templates that walk them. Rows enter through a section's add(), which accumulates into one
 * shared ReportTotals; column lambdas read cells from a row, while footer and breakdown lambdas
 * read the totals, so these are complete once every row has been added. A ReportSink carries a
 * typed row sink whose row type alone leads back to its section, so two sections cannot share a
 * record. The order of the section tuple is the order of the walk, and the order by key is derived
 * from it at compile time.
 */
#pragma once
// The sections of a report, one type each, in the files' order (items, customers, production,
// sales, orders, returns, cash), and everything a section is besides its record and its statement
// (services/reports/report_sections.cpp): where its rows lie in report data, what it counts and
// adds up, and how both files show them. The model, the three sources and both writers walk this
// list, so a new section is its record, its statement and its entry here (with its count and
// totals beside the others').
//
// A section declares:
//   Row            its record (db/records/report_records.h)
//   key            its list's key in report data, which also names its piece and its count
//   numeric_texts  whether money sent as a numeric text ("12.50") reads as that number
//   count          its member of ReportCounts, or none
//   add            how a row adds to its totals in ReportTotals
//   view           how the files show it (services/reports/report_view.h)

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "db/reads/cash_book_links.h"
#include "db/records/report_records.h"
#include "services/reports/report_texts.h"
#include "services/reports/report_view.h"
#include "services/sales/cash_book_texts.h"

namespace tillora {

template <class Row>
using ReportRowSink = std::function<void(const Row&)>;

enum class CashSide { in, out };

// The number of rows of each section, as a source counts them before any is read, the cash book
// by its two sides.
struct ReportCounts {
    std::size_t items = 0;
    std::size_t customers = 0;
    std::size_t production = 0;
    std::size_t sales = 0;
    std::size_t orders = 0;
    std::size_t returns = 0;
    // Filled apart from the other counts, since CashSection has two numbers to give and so names
    // no count member.
    std::size_t cash_in = 0;
    std::size_t cash_out = 0;

    bool operator==(const ReportCounts&) const = default;
};

// The count and the amount need not cover the same rows: a sale without a payment method adds to
// the cash amount but not to the cash count.
struct CountedSum {
    std::size_t count = 0;
    double amount = 0;
};

// A sale counts as cash, online or credit money by its method written exactly so in lower case;
// one without a method counts as cash money but not as a cash transaction.
struct SalesTotals {
    // These three take in every sale, whatever its method, so the parts below need not add up to
    // them. A cash sale of 100 and one of 50 with the method "Online" give an amount of 150, cash
    // 100 and online 0.
    std::size_t count = 0;
    double quantity = 0;
    double amount = 0;
    CountedSum cash;
    CountedSum online;
    CountedSum credit;
};

struct ProductionTotals {
    std::size_t count = 0;
    double quantity = 0;
    double cost = 0;
};

struct OrderTotals {
    std::size_t count = 0;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    // Added up from the rows' own totals, not worked out from the three sums above.
    double total = 0;
};

struct ReturnTotals {
    std::size_t count = 0;
    double subtotal = 0;
    double tax = 0;
    double refunded = 0;
};

// Each figure is added in row order, as the sections list their rows.
struct ReportTotals {
    // Row order matters to the sums held here because adding doubles in another order can change
    // the last digits, and two sources of the same rows would then differ.
    std::size_t items = 0;
    std::size_t customers = 0;
    ProductionTotals production;
    SalesTotals sales;
    OrderTotals orders;
    ReturnTotals returns;
    CountedSum cash_in;
    CountedSum cash_out;
    // The part of cash_in and cash_out that is online money, the rest being the drawer's.
    double online_in = 0;
    double online_out = 0;
    // Counts entries of every type. CashSection::add does not touch it, so it stays 0 until it is
    // set from elsewhere.
    std::size_t cash_entries = 0;

    // With 500 in, 200 of it online, and 300 out, 50 of it online, the net is 200, the online net
    // 150 and the drawer's net 50, which is the 300 of drawer money in less the 250 out.
    double net_cash() const { return cash_in.amount - cash_out.amount; }
    double online_net() const { return online_in - online_out; }
    double drawer_net() const { return net_cash() - online_net(); }
};

using CellKind = ReportCellKind;
using CellValue = ReportCellValue;

struct ItemsSection {
    using Row = db::ReportItemRow;
    // The key differs from the name of the count member. It is looked up in report data and sent
    // as the piece in the request path, so both terminals must agree on it.
    static constexpr std::string_view key = "itemsAdded";
    static constexpr bool numeric_texts = false;
    static constexpr std::size_t ReportCounts::*count = &ReportCounts::items;
    static void add(ReportTotals& totals, const Row&) { ++totals.items; }

    // A column gives a long and a short heading, a width, a kind and the lambda that reads its
    // cell from a row; some end with two texts that stand in for a missing value, one for each
    // form. An item without a low stock threshold shows 0, the same as an item whose threshold is
    // 0.
    static constexpr ReportColumn<Row> columns[] = {
        {"Item Name", "Item Name", 40, CellKind::text,
         [](const Row& row) -> CellValue { return row.name; }},
        {"Category", "Category", 35, CellKind::text,
         [](const Row& row) -> CellValue { return row.category; }},
        {"Cost Price", "Cost", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.cost_price; }},
        {"Selling Price", "Selling", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.selling_price; }},
        {"Unit Type", "Unit", 20, CellKind::text,
         [](const Row& row) -> CellValue { return row.unit_type; }, "", "-"},
        {"Low Stock Threshold", "Low Stock", 25, CellKind::count,
         [](const Row& row) -> CellValue { return row.low_stock_threshold.value_or(0); }},
        {"Current Stock", "Stock", 22, CellKind::quantity,
         [](const Row& row) -> CellValue { return row.stock; }},
        {"Time Added", "Time", 20, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
    };
    // Items have nothing to add up but their number, so this view has no sums and its footer needs
    // just the count.
    static constexpr ReportView<Row> view{
        "SECTION 1: ITEMS ADDED TODAY",
        columns,
        {[](const ReportTotals& totals) { return totals.items; }, "Total New Items: {}", ""}};
};

struct CustomersSection {
    using Row = db::ReportCustomerRow;
    static constexpr std::string_view key = "customersAdded";
    static constexpr bool numeric_texts = false;
    static constexpr std::size_t ReportCounts::*count = &ReportCounts::customers;
    static void add(ReportTotals& totals, const Row&) { ++totals.customers; }

    // A customer without a status is shown as active, and one without an address as a dash in both
    // forms.
    static constexpr ReportColumn<Row> columns[] = {
        {"Customer Name", "Customer Name", 55, CellKind::text,
         [](const Row& row) -> CellValue { return row.name; }},
        {"Phone Number", "Phone", 35, CellKind::text,
         [](const Row& row) -> CellValue { return row.phone; }, "", "-"},
        {"Address", "Address", 90, CellKind::text,
         [](const Row& row) -> CellValue { return row.address; }, "-", "-"},
        {"Status", "Status", 25, CellKind::text,
         [](const Row& row) -> CellValue { return row.status; }, "active", "active"},
        {"Time Added", "Time", 20, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
    };
    static constexpr ReportView<Row> view{
        "SECTION 2: CUSTOMERS ADDED TODAY",
        columns,
        {[](const ReportTotals& totals) { return totals.customers; }, "Total New Customers: {}",
         ""}};
};

struct ProductionSection {
    using Row = db::ReportProductionRow;
    static constexpr std::string_view key = "production";
    static constexpr bool numeric_texts = false;
    static constexpr std::size_t ReportCounts::*count = &ReportCounts::production;
    // The cost added is the entry's whole cost. The unit cost is worked out for display in its
    // column and has no total.
    static void add(ReportTotals& totals, const Row& row) {
        ++totals.production.count;
        totals.production.quantity += row.quantity;
        totals.production.cost += row.total_cost;
    }

    static constexpr ReportColumn<Row> columns[] = {
        {"Entry ID", "ID", 15, CellKind::text,
         [](const Row& row) -> CellValue { return report_id_text(row.id); }},
        {"Time", "Time", 18, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
        {"Item Name", "Item Name", 45, CellKind::text,
         [](const Row& row) -> CellValue { return row.item_name; }},
        {"Category", "Category", 30, CellKind::text,
         [](const Row& row) -> CellValue { return row.category; }},
        {"Quantity", "Qty", 15, CellKind::quantity,
         [](const Row& row) -> CellValue { return row.quantity; }},
        {"Unit", "Unit", 15, CellKind::text,
         [](const Row& row) -> CellValue { return row.unit_type; }, "", "-"},
        {"Unit Cost ({})", "Unit Cost ({})", 28, CellKind::money,
         [](const Row& row) -> CellValue {
             // An entry of 12 units that cost 300 shows 25. A quantity of 0 or less shows 0, which
             // also keeps a division by zero out of the files.
             return row.quantity > 0 ? row.total_cost / row.quantity : 0;
         }},
        {"Total Cost ({})", "Total Cost ({})", 28, CellKind::money,
         [](const Row& row) -> CellValue { return row.total_cost; }},
        {"Notes", "Notes", 30, CellKind::text,
         [](const Row& row) -> CellValue { return row.notes; }},
    };
    // The leading number is the column's position counted from 1: Qty is the fifth column and
    // Total Cost the eighth. A column put in before Qty would make these 6 and 9, and nothing here
    // ties them together.
    static constexpr ReportSum sums[] = {
        {5, "Qty", CellKind::quantity,
         [](const ReportTotals& totals) { return totals.production.quantity; }},
        {8, "Cost", CellKind::money,
         [](const ReportTotals& totals) { return totals.production.cost; }},
    };
    static constexpr ReportView<Row> view{
        "SECTION 3: PRODUCTION ENTRIES",
        columns,
        {[](const ReportTotals& totals) { return totals.production.count; },
         "Total Production Entries: {}", "Total: {} entries", "TOTAL", 3, false, sums}};
};

struct SalesSection {
    using Row = db::ReportSaleRow;
    static constexpr std::string_view key = "sales";
    static constexpr bool numeric_texts = false;
    static constexpr std::size_t ReportCounts::*count = &ReportCounts::sales;
    // The count, quantity and amount grow for every sale; the method then decides which part grows
    // as well. No branch catches other methods, so a sale marked "card" or "CASH" shows up in the
    // overall figures alone.
    static void add(ReportTotals& totals, const Row& row) {
        SalesTotals& sums = totals.sales;
        ++sums.count;
        sums.quantity += row.quantity;
        sums.amount += row.total_amount;
        const db::OptText& method = row.payment_method;
        // The test for a missing method comes first because the text is read through the optional.
        // The comparisons below need no such test, as an empty optional equals no text. A sale of
        // 40 without a method and a cash sale of 60 leave a cash amount of 100 and a cash count of
        // 1.
        if (!method || *method == "cash") sums.cash.amount += row.total_amount;
        if (method == "cash") ++sums.cash.count;
        if (method == "online") {
            ++sums.online.count;
            sums.online.amount += row.total_amount;
        }
        if (method == "credit") {
            ++sums.credit.count;
            sums.credit.amount += row.total_amount;
        }
    }

    // A missing payment method is shown as cash, in line with add(), which puts that sale's money
    // in the cash amount.
    static constexpr ReportColumn<Row> columns[] = {
        {"Sale ID", "ID", 13, CellKind::text,
         [](const Row& row) -> CellValue { return report_id_text(row.id); }},
        {"Time", "Time", 12, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
        {"Customer Name", "Customer", 30, CellKind::text,
         [](const Row& row) -> CellValue { return row.customer_name; }, "Walk-in Customer",
         "Walk-in"},
        {"Customer Phone", "Phone", 24, CellKind::text,
         [](const Row& row) -> CellValue { return row.customer_phone; }, "-", "-"},
        {"Item Name", "Item", 35, CellKind::text,
         [](const Row& row) -> CellValue { return row.item_name; }},
        {"Category", "Cat", 22, CellKind::text,
         [](const Row& row) -> CellValue { return row.category; }},
        {"Qty", "Qty", 10, CellKind::quantity,
         [](const Row& row) -> CellValue { return row.quantity; }},
        {"Unit Price ({})", "Price ({})", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.selling_price; }},
        {"Total ({})", "Total ({})", 20, CellKind::money,
         [](const Row& row) -> CellValue { return row.total_amount; }},
        {"Payment", "Pay", 15, CellKind::upper_text,
         [](const Row& row) -> CellValue { return row.payment_method; }, "cash", "cash"},
        {"Notes", "Notes", 22, CellKind::text,
         [](const Row& row) -> CellValue { return row.notes; }},
    };
    // Positions count from 1, so Qty is 7 and Total is 9. They must move along with the columns
    // above.
    static constexpr ReportSum sums[] = {
        {7, "Qty", CellKind::quantity,
         [](const ReportTotals& totals) { return totals.sales.quantity; }},
        {9, "Total", CellKind::money,
         [](const ReportTotals& totals) { return totals.sales.amount; }},
    };
    // Each lambda spells out its return type because it would otherwise return a copy. The
    // reference points into the totals it was given, which must outlive its use.
    static constexpr ReportPart parts[] = {
        {"Cash", [](const ReportTotals& totals) -> const CountedSum& { return totals.sales.cash; }},
        {"Online",
         [](const ReportTotals& totals) -> const CountedSum& { return totals.sales.online; }},
        {"Credit",
         [](const ReportTotals& totals) -> const CountedSum& { return totals.sales.credit; }},
    };
    // A static member because the view below keeps its address. The line's two places take the
    // part's name and its count, as in "Cash Sales: 3 transactions".
    static constexpr ReportBreakdown breakdown{
        "PAYMENT BREAKDOWN:", "Payment Breakdown:", "{} Sales: {} transactions", parts};
    // Besides its sums this view carries the payment breakdown and a text for a report without
    // sales, which the other sections' views do not have.
    static constexpr ReportView<Row> view{
        "SECTION 4: SALES HISTORY - ALL TRANSACTIONS",
        columns,
        {[](const ReportTotals& totals) { return totals.sales.count; },
         "Total Sales Transactions: {}", "GRAND TOTAL: {} transactions", "GRAND TOTAL", 3, true,
         sums, &breakdown},
        "No sales recorded for this date"};
};

struct OrdersSection {
    using Row = db::ReportOrderRow;
    static constexpr std::string_view key = "orders";
    // Reaches the record's real fields alone: a total sent as "12.50" reads as 12.5, while whole
    // numbers such as the item count are read as in the other sections.
    static constexpr bool numeric_texts = true;
    static constexpr std::size_t ReportCounts::*count = &ReportCounts::orders;
    // An order without a discount or a tax adds 0 to that sum and still counts in full in the
    // others.
    static void add(ReportTotals& totals, const Row& row) {
        OrderTotals& sums = totals.orders;
        ++sums.count;
        sums.subtotal += row.subtotal;
        sums.discount += row.discount_amount.value_or(0);
        sums.tax += row.tax_amount.value_or(0);
        sums.total += row.total_amount;
    }

    // The discount percentage has an empty short heading and no width, unlike the other columns,
    // but it still takes up a position. A missing percentage, discount or tax shows as 0.
    static constexpr ReportColumn<Row> columns[] = {
        {"Order ID", "Order ID", 15, CellKind::text,
         [](const Row& row) -> CellValue { return report_id_text(row.id); }},
        {"Time", "Time", 16, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
        {"Customer", "Customer", 26, CellKind::text,
         [](const Row& row) -> CellValue { return row.customer_name; }, "Walk-in", "Walk-in"},
        {"Items", "Items", 12, CellKind::count,
         [](const Row& row) -> CellValue { return row.item_count; }},
        {"Payment", "Pay", 18, CellKind::upper_text,
         [](const Row& row) -> CellValue { return row.payment_method; }, "cash", "cash"},
        {"Subtotal ({})", "Subtotal ({})", 28, CellKind::money,
         [](const Row& row) -> CellValue { return row.subtotal; }},
        {"Discount %", "", 0, CellKind::number,
         [](const Row& row) -> CellValue { return row.discount_percent.value_or(0); }},
        {"Discount ({})", "Disc ({})", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.discount_amount.value_or(0); }},
        {"Tax ({})", "Tax ({})", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.tax_amount.value_or(0); }},
        {"Total ({})", "Total ({})", 25, CellKind::money,
         [](const Row& row) -> CellValue { return row.total_amount; }},
        {"Status", "Status", 22, CellKind::upper_text,
         [](const Row& row) -> CellValue { return row.status; }, "completed", "completed"},
    };
    // Positions count from 1 and include the discount percentage at 7, so the discount amount is
    // 8, the tax 9 and the total 10. Dropping that column would shift the last three.
    static constexpr ReportSum sums[] = {
        {6, "Sub", CellKind::money,
         [](const ReportTotals& totals) { return totals.orders.subtotal; }},
        {8, "Disc", CellKind::money,
         [](const ReportTotals& totals) { return totals.orders.discount; }},
        {9, "Tax", CellKind::money, [](const ReportTotals& totals) { return totals.orders.tax; }},
        {10, "Total", CellKind::money,
         [](const ReportTotals& totals) { return totals.orders.total; }},
    };
    static constexpr ReportView<Row> view{
        "SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)",
        columns,
        {[](const ReportTotals& totals) { return totals.orders.count; }, "Total Orders: {}",
         "TOTALS: {} orders", "TOTALS", 3, true, sums}};
};

struct ReturnsSection {
    using Row = db::ReportReturnRow;
    static constexpr std::string_view key = "returns";
    // As for orders, the refund's subtotal, tax and total may arrive as texts and still add up as
    // numbers.
    static constexpr bool numeric_texts = true;
    static constexpr std::size_t ReportCounts::*count = &ReportCounts::returns;
    // The refunded sum takes each return's own total, so it does not depend on the subtotal and
    // the tax agreeing with it.
    static void add(ReportTotals& totals, const Row& row) {
        ReturnTotals& sums = totals.returns;
        ++sums.count;
        sums.subtotal += row.items_subtotal;
        sums.tax += row.tax_amount;
        sums.refunded += row.total_amount;
    }

    // A return without a type is shown as a full one, and one without an items summary or a reason
    // as a dash.
    static constexpr ReportColumn<Row> columns[] = {
        {"Return ID", "Ret ID", 15, CellKind::text,
         [](const Row& row) -> CellValue { return report_id_text(row.id); }},
        {"Order ID", "Ord ID", 15, CellKind::text,
         [](const Row& row) -> CellValue { return report_id_text(row.order_id); }},
        {"Time", "Time", 16, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
        {"Customer", "Customer", 28, CellKind::text,
         [](const Row& row) -> CellValue { return row.customer_name; }, "Walk-in", "Walk-in"},
        {"Type", "Type", 16, CellKind::upper_text,
         [](const Row& row) -> CellValue { return row.return_type; }, "full", "full"},
        {"Items Returned", "Items", 36, CellKind::text,
         [](const Row& row) -> CellValue { return row.items_summary; }, "-", "-"},
        {"Subtotal ({})", "Sub ({})", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.items_subtotal; }},
        {"Tax ({})", "Tax ({})", 18, CellKind::money,
         [](const Row& row) -> CellValue { return row.tax_amount; }},
        {"Total Refund ({})", "Total ({})", 22, CellKind::money,
         [](const Row& row) -> CellValue { return row.total_amount; }},
        {"Reason", "Reason", 28, CellKind::text,
         [](const Row& row) -> CellValue { return row.reason; }, "-", "-"},
    };
    // Positions count from 1: the subtotal, the tax and the refund are the last three amounts
    // before the reason, at 7, 8 and 9.
    static constexpr ReportSum sums[] = {
        {7, "Sub", CellKind::money,
         [](const ReportTotals& totals) { return totals.returns.subtotal; }},
        {8, "Tax", CellKind::money, [](const ReportTotals& totals) { return totals.returns.tax; }},
        {9, "Refunded", CellKind::money,
         [](const ReportTotals& totals) { return totals.returns.refunded; }},
    };
    static constexpr ReportView<Row> view{
        "SECTION 4C: RETURNS / REFUNDS",
        columns,
        {[](const ReportTotals& totals) { return totals.returns.count; }, "Total Returns: {}",
         "TOTALS: {} returns", "TOTALS", 5, true, sums}};
};

// The cash book: every entry, whatever its type, though the files show only the entries typed
// exactly "IN" or "OUT", each side as its own table under the one title (the cash book writers
// of services/reports/report_sheet.cpp and report_pdf.cpp), closed by the count of every entry.
struct CashSection {
    using Row = db::ReportCashRow;
    // Names both the list and, in the counts piece, the number of all entries; the two sides are
    // counted there under "cashIn" and "cashOut".
    static constexpr std::string_view key = "cash";
    static constexpr bool numeric_texts = false;
    // A null member marks the section as having no single count, and code that walks the sections
    // must test for it at compile time before using it.
    static constexpr std::size_t ReportCounts::*count = nullptr;
    static void add(ReportTotals& totals, const Row& row) {
        const bool in = row.type == "IN";
        // The match is exact, so an entry typed "in" or "Out" adds to neither side and is left out
        // of the online sums too.
        if (!in && row.type != "OUT") return;
        CountedSum& sums = in ? totals.cash_in : totals.cash_out;
        ++sums.count;
        sums.amount += row.amount;
        // The online sums are a part of the side's amount, not an addition to it: an "IN" entry of
        // 80 paid online raises both cash_in.amount and online_in by 80. An entry with any other
        // method, or none, stays with the drawer's money.
        if (row.payment_method == "online")
            (in ? totals.online_in : totals.online_out) += row.amount;
    }

    static constexpr ReportColumn<Row> columns[] = {
        {"Entry ID", "ID", 18, CellKind::text,
         [](const Row& row) -> CellValue { return report_id_text(row.id); }},
        {"Time", "Time", 20, CellKind::text,
         [](const Row& row) -> CellValue { return report_time_text(row.created_at); }},
        {"Category", "Category", 35, CellKind::text,
         [](const Row& row) -> CellValue { return row.category; }, "Other", "Other"},
        {"Description", "Description", 105, CellKind::text,
         [](const Row& row) -> CellValue {
             // The text shown depends on the category as well as on the stored description, so a
             // change to either can change this cell.
             return shown_cash_description(text_or(row.category), text_or(row.description));
         }},
        {"Amount ({})", "Amount ({})", 30, CellKind::money,
         [](const Row& row) -> CellValue { return row.amount; }},
    };
    // The footer takes the count of every entry, not the sum of the two sides: 3 entries in, 2 out
    // and 1 of another type give 6, although the tables show 5.
    static constexpr ReportView<Row> view{
        "SECTION 5: CASH FLOW - ALL ENTRIES",
        columns,
        {[](const ReportTotals& totals) { return totals.cash_entries; },
         "Total Cash Flow Entries: {}", ""}};
};

using ReportSectionList = std::tuple<ItemsSection, CustomersSection, ProductionSection,
                                     SalesSection, OrdersSection, ReturnsSection, CashSection>;

namespace detail {

// Left undefined for anything but a tuple, so that a wrong list fails to compile.
template <class List>
struct SinkOf;
// Makes a variant with one pointer type for each section, in the list's order. The variant holds
// pointers, so handing a sink around copies no function and owns none.
template <class... Section>
struct SinkOf<std::tuple<Section...>> {
    using type = std::variant<const ReportRowSink<typename Section::Row>*...>;
};

// The section whose Row is Row: each section's rows are of a type of their own.
template <class Row, class List>
struct SectionOfRow;
// Compares the first section's row type and otherwise takes the answer for the rest of the list.
// Both branches are named in the conditional, so the recursion runs to the end of the list even
// when the first section matches.
template <class Row, class First, class... Rest>
struct SectionOfRow<Row, std::tuple<First, Rest...>> {
    using type = std::conditional_t<std::is_same_v<typename First::Row, Row>, First,
                                    typename SectionOfRow<Row, std::tuple<Rest...>>::type>;
};
// Ends the recursion, and is therefore needed for every lookup, also for one that finds its
// section. A row type that belongs to no section comes out as void.
template <class Row>
struct SectionOfRow<Row, std::tuple<>> {
    using type = void;
};

}  // namespace detail

// The sink of one section's rows; the section is the one whose Row the sink takes.
using ReportSink = detail::SinkOf<ReportSectionList>::type;

// The section has to be named by the caller, as it cannot be deduced from the parameter. The
// result points at the given sink, which must outlive it: a lambda passed directly becomes a
// temporary std::function that is gone at the end of the full expression.
template <class Section>
ReportSink report_sink(const ReportRowSink<typename Section::Row>& sink) {
    // The pointer's type alone picks the variant's alternative, which works because the sections'
    // row types all differ.
    return ReportSink(&sink);
}

// Calls f(Section{}, sink) with the section of the sink and its typed sink.
template <class F>
void with_section(const ReportSink& sink, F&& f) {
    // The variant's alternative gives the row type, and the row type gives the section, so f is
    // compiled once for each section and can use its static members.
    std::visit(
        [&]<class Row>(const ReportRowSink<Row>* typed) {
            // The section is passed as an empty object that just carries its type. The pointer is
            // followed without a test, so a sink must not be made from a null one.
            f(typename detail::SectionOfRow<Row, ReportSectionList>::type{}, *typed);
        },
        sink);
}

// Calls f(Section{}) for each section, in the files' order.
template <class F>
void for_each_section(F&& f) {
    // The comma fold runs from left to right, so the calls come in the tuple's order, one finished
    // before the next begins.
    std::apply([&](auto... section) { (f(section), ...); }, ReportSectionList{});
}

// Calls f(Section{}) for each section in the ascending byte order of their keys, the key order of
// report data's value form.
template <class F>
void for_each_section_by_key(F&& f) {
    constexpr std::size_t n = std::tuple_size_v<ReportSectionList>;
    // Must be a constant, since its elements are used below as template arguments. It holds
    // positions in the section list, not the keys themselves.
    static constexpr auto order = [] {
        // Collects the keys in list order, so that keys[i] belongs to the section at position i.
        const auto keys = std::apply(
            [](auto... section) { return std::array<std::string_view, n>{section.key...}; },
            ReportSectionList{});
        std::array<std::size_t, n> positions{};
        for (std::size_t i = 0; i < n; ++i) positions[i] = i;
        // Sorting the positions leaves the keys where they are. With the present keys the result
        // is 6, 1, 0, 4, 2, 5, 3: cash, customersAdded, itemsAdded, orders, production, returns,
        // sales.
        std::sort(positions.begin(), positions.end(),
                  [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        // A new or renamed key finds its place by itself here, with no second list to keep in
        // step.
        return positions;
    }();
    // Each section is of a type of its own, so an ordinary loop could not walk them. The index
    // pack P turns each sorted position into a section type, and the comma fold calls f in that
    // order.
    [&]<std::size_t... P>(std::index_sequence<P...>) {
        (f(std::tuple_element_t<order[P], ReportSectionList>{}), ...);
    }
    (std::make_index_sequence<n>{});
}

}  // namespace tillora
