/*
 * Writes day and range reports into temporary folders, reads each workbook back as one string per
 * row, and compares those strings with the expected layout. The report data is JSON: empty_report
 * gives a minimal input, fixture_day fills each section, and other tests put their own arrays into
 * the empty one. Rows that hold the time of writing differ between runs, so without_times checks
 * and drops them before expect_rows compares the rest. Row numbers start at 0 and depend on which
 * sections are present, so a section that grows or disappears moves the rows below it.
 */
#include "services/reports/report_workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "support/system_tools.h"
#include "support/report_json_files.h"
#include "support/temp_dir.h"
#include "support/xlsx_cells.h"
#include "util/command_error.h"

namespace tillora {
namespace {

using testing::read_xlsx;
using testing::TempDir;
using Rows = std::map<int, std::string>;

// Neither a business name nor a figures object is given, so a report made from this also shows the
// fallbacks: the title My Business, and 0 for net sales, tax, cost of goods and gross profit.
ReportData empty_report() {
    return ReportData::parse(R"({"cash":[],"customersAdded":[],"itemsAdded":[],"orders":[],
        "production":[],"returns":[],"sales":[],"settings":{"currency":"PKR"}})");
}

// The rows that carry the time of writing, checked by their start and then left out.
Rows without_times(Rows rows, std::initializer_list<int> timed) {
    // The starts are matched by position, so a caller passes at most two rows, the one near the
    // title first and the closing one second.
    const char* starts[] = {"A\"Generated: ", "A\"Report Generated: "};
    int k = 0;
    for (int row : timed) {
        // rfind with position 0 can match only at the start of the string, so 0 means the row has
        // the prefix. For an absent row, operator[] makes an empty string, which fails this check
        // with the row number. The map is a copy, so neither that nor the erase reaches the
        // caller's rows.
        EXPECT_EQ(rows[row].rfind(starts[k++], 0), 0u) << row << ": " << rows[row];
        rows.erase(row);
    }
    return rows;
}

// The comparison runs both ways. The first loop finds rows that are missing or differ, the second
// finds rows that were not expected. The gaps in an expected list are therefore checked too: row 4
// is not listed for the empty day, so a cell written there fails the test. The checks do not stop
// at the first difference, so one run shows them all.
void expect_rows(const Rows& actual, const Rows& expected) {
    for (const auto& [row, cells] : expected) {
        auto found = actual.find(row);
        EXPECT_EQ(found == actual.end() ? "(no row)" : found->second, cells) << "row " << row;
    }
    for (const auto& [row, cells] : actual) {
        EXPECT_TRUE(expected.count(row)) << "unexpected row " << row << ": " << cells;
    }
}

// Without data, sections 1 to 3, 4B and 4C are left out together with the Returns/Refunds line of
// the summary, while sections 4, 5 and 6 stay and say that nothing was recorded. A net cash flow
// of exactly 0 is labelled POSITIVE.
TEST(ReportWorkbook, AnEmptyDayHasTheFixedLayout) {
    TempDir dir;
    // Nothing here creates 2024/05 beforehand, so the writer has to make the year and month
    // folders itself.
    const auto file = write_day_excel(dir.path(), "2024-05-17", empty_report());
    EXPECT_EQ(file, dir.path() / "2024/05/Business_Report_2024-05-17.xlsx");
    const auto cells = read_xlsx(file);
    EXPECT_EQ(cells.sheet_names, std::vector<std::string>{"Daily Report"});
    EXPECT_EQ(cells.header_fill, "FFE5E7EB");
    // In a row string, each column letter is followed by quoted text or by = and a number. A $
    // after a number marks the money format, so D=1$ is an amount and G=5 a plain number; #
    // follows the column headings and * follows labels such as totals. A cell without a value does
    // not appear at all. Rows 3 and 49 hold the two times.
    expect_rows(without_times(cells.rows, {3, 49}),
                {
                    {0, R"x(A"My Business")x"},
                    {1, R"x(A"DAILY BUSINESS REPORT")x"},
                    {2, R"x(A"Date: 2024-05-17")x"},
                    {5, R"x(A"==")x"},
                    {6, R"x(A"SECTION 4: SALES HISTORY - ALL TRANSACTIONS")x"},
                    {7, R"x(A"==")x"},
                    {9, R"x(A"No sales recorded for this date")x"},
                    {11, R"x(A"Total Sales Transactions: 0"*)x"},
                    {13, R"x(A"==")x"},
                    {14, R"x(A"SECTION 5: CASH FLOW - ALL ENTRIES")x"},
                    {15, R"x(A"==")x"},
                    {17, R"x(A"CASH IN (Money Received)"*)x"},
                    {18, R"x(A"--")x"},
                    {19, R"x(A"No cash in entries for this date")x"},
                    {21, R"x(A"CASH OUT (Expenses/Payments)"*)x"},
                    {22, R"x(A"--")x"},
                    {23, R"x(A"No cash out entries for this date")x"},
                    {25, R"x(A"--")x"},
                    {26, R"x(E"NET CASH FLOW"* F=0$ G"POSITIVE")x"},
                    {27, R"x(A"--")x"},
                    {28, R"x(A"Total Cash Flow Entries: 0"*)x"},
                    {30, R"x(A"==")x"},
                    {31, R"x(A"SECTION 6: RECORD SUMMARY")x"},
                    {32, R"x(A"==")x"},
                    {34, R"x(A"Category"# C"Count"# D"Details"#)x"},
                    {35, R"x(A"New Items Added" C=0)x"},
                    {36, R"x(A"New Customers Added" C=0)x"},
                    {37, R"x(A"Production Entries" C=0 D"Qty: 0, Cost: PKR 0.00")x"},
                    {38, R"x(A"Sales Transactions" C=0 D"Qty: 0")x"},
                    {39, R"x(A"Cash In Entries" C=0 D"Total: PKR 0.00")x"},
                    {40, R"x(A"Cash Out Entries" C=0 D"Total: PKR 0.00")x"},
                    {41, R"x(A"--")x"},
                    {42, R"x(A"Net Cash Flow"* D"PKR 0.00 (POSITIVE)" E"Drawer Cash"* F=0$ G"Online"* H=0$)x"},
                    {43, R"x(A"Net Sales"* D=0$)x"},
                    {44, R"x(A"Tax Collected"* D=0$)x"},
                    {45, R"x(A"Cost of Goods"* D=0$)x"},
                    {46, R"x(A"Gross Profit"* D=0$)x"},
                    {48, R"x(A"==")x"},
                    {50, R"x(A"==")x"},
                });
}

// Every section once, with the lenient readings: a capitalised and a missing payment method, an id
// held as text, a total held as text, a text subtotal, a quantity of 0, timestamps of each form.
ReportData fixture_day() {
    // The null business_name makes the title fall back to bakery_name. The production entry has a
    // bare time, 09:30:00, while other entries have a date and a time joined by a space or a T.
    // The cash entry with type "in" in lower case tests that types are matched exactly. The price
    // that is not a number is set after the parse because JSON has no notation for it.
    ReportData report = ReportData::parse(R"({
      "settings": {"business_name": null, "bakery_name": "Sunrise Bakery", "currency": "USD"},
      "itemsAdded": [{"id": 1, "name": "Bread", "category": "Bakery", "cost_price": 1.0,
        "selling_price": 2.5, "unit_type": "piece", "low_stock_threshold": 5, "stock": 12.5,
        "created_at": "2024-05-17 09:30:00"}],
      "customersAdded": [{"id": 1, "name": "Ann", "phone": "0300", "address": null,
        "status": null, "created_at": "2024-05-17T10:15:00"}],
      "production": [{"id": 7, "item_name": "Bread", "category": "Bakery", "quantity": 0.0,
        "total_cost": 3.0, "unit_type": "piece", "notes": null, "created_at": "09:30:00"}],
      "sales": [
        {"id": 11, "created_at": "2024-05-17 11:00:00", "customer_name": "Ann",
         "customer_phone": "0300", "item_name": "Bread", "category": "Bakery", "quantity": 2.0,
         "selling_price": 2.5, "total_amount": 5.0, "payment_method": "Cash", "notes": "x"},
        {"id": "12", "quantity": 1.0, "selling_price": 3.0, "total_amount": 3.0,
         "item_name": "Cake"},
        {"id": 13, "quantity": 1.5, "total_amount": "4.5", "payment_method": "online"}],
      "orders": [{"id": 21, "created_at": "2024-05-17 11:00:00", "customer_name": null,
        "item_count": 2, "payment_method": "credit", "subtotal": "12.50",
        "discount_percent": null, "discount_amount": 0.0, "tax_amount": 1.25,
        "total_amount": 13.75, "status": null}],
      "returns": [{"id": 31, "order_id": 21, "created_at": "2024-05-17 15:45:00",
        "customer_name": "Ann", "return_type": "partial", "items_summary": "Bread x2.0",
        "items_subtotal": 5.0, "tax_amount": 0.5, "total_amount": 5.5, "reason": null}],
      "cash": [
        {"id": 41, "type": "IN", "amount": 10.0, "category": null, "description": "Till",
         "created_at": "2024-05-17 18:00:00"},
        {"id": 42, "type": "OUT", "amount": 4.0, "category": "Rent", "description": "May",
         "created_at": "2024-05-17 18:30:00"},
        {"id": 43, "type": "in", "amount": 99.0}],
      "figures": {"net_sales": "15.25", "tax_collected": 0.75, "cost_of_goods": 4.0,
        "gross_profit": 11.25}
    })");
    // A LAN server may answer values that are not finite; they count 0.
    report["sales"][2]["selling_price"] = std::numeric_limits<double>::quiet_NaN();
    return report;
}

// Each section pushes the later ones down: cash flow starts at row 71 here and at row 13 on the
// empty day. When a section gains or loses a line, the keys of all rows below it and the closing
// time row have to move with it.
TEST(ReportWorkbook, AFixtureDayFillsEverySection) {
    TempDir dir;
    const auto cells = read_xlsx(write_day_excel(dir.path(), "2024-05-17", fixture_day()));
    // Amount headings in these tables take the currency from the settings, here USD. In the sales
    // rows the text id "12" shows as #0, a missing payment method as CASH, and the text total
    // "4.5" as 0. The grand total is therefore 5 + 3 + 0 = 8, while the quantities add up to 2 + 1
    // + 1.5 = 4.5.
    const char* sale_headers =
        R"x(A"#"# B"Sale ID"# C"Time"# D"Customer Name"# E"Customer Phone"# F"Item Name"# )x"
        R"x(G"Category"# H"Qty"# I"Unit Price (USD)"# J"Total (USD)"# K"Payment"# L"Notes"#)x";
    // The order's text subtotal "12.50" is read as 12.5, unlike a text total in a sale. A null
    // customer shows as Walk-in here but as Walk-in Customer in the sales table, and a null status
    // shows as COMPLETED.
    const char* order_headers =
        R"x(A"#"# B"Order ID"# C"Time"# D"Customer"# E"Items"# F"Payment"# G"Subtotal (USD)"# )x"
        R"x(H"Discount %"# I"Discount (USD)"# J"Tax (USD)"# K"Total (USD)"# L"Status"#)x";
    // A return shows its own id and the id of the order it belongs to, each with a # in front. The
    // null reason becomes a dash.
    const char* return_headers =
        R"x(A"#"# B"Return ID"# C"Order ID"# D"Time"# E"Customer"# F"Type"# G"Items Returned"# )x"
        R"x(H"Subtotal (USD)"# I"Tax (USD)"# J"Total Refund (USD)"# K"Reason"#)x";
    // The same headings stand above both the money-in and the money-out table, so a changed
    // heading must change in both.
    const char* cash_headers =
        R"x(A"#"# B"Entry ID"# C"Time"# D"Category"# E"Description"# F"Amount (USD)"#)x";
    // Production divides cost by quantity for the unit cost, and its quantity of 0 gives 0 instead
    // of 3 / 0. Its bare time leaves the Time cell out, while 2024-05-17T10:15:00 gives 10:15. Of
    // the three cash entries only IN 10 and OUT 4 are listed, so the net is 10 - 4 = 6; the
    // lower-case "in" entry of 99 adds to no amount but is still counted in "Total Cash Flow
    // Entries: 3". The net sales figure, held as text, is read as 15.25.
    Rows expected = {
        {0, R"x(A"Sunrise Bakery")x"},
        {1, R"x(A"DAILY BUSINESS REPORT")x"},
        {2, R"x(A"Date: 2024-05-17")x"},
        {5, R"x(A"==")x"},
        {6, R"x(A"SECTION 1: ITEMS ADDED TODAY")x"},
        {7, R"x(A"==")x"},
        {9, R"x(A"#"# B"Item Name"# C"Category"# D"Cost Price"# E"Selling Price"# F"Unit Type"# )x"
            R"x(G"Low Stock Threshold"# H"Current Stock"# I"Time Added"#)x"},
        {10, R"x(A=1 B"Bread" C"Bakery" D=1$ E=2.5$ F"piece" G=5 H=12.5 I"09:30")x"},
        {12, R"x(A"Total New Items: 1"*)x"},
        {14, R"x(A"==")x"},
        {15, R"x(A"SECTION 2: CUSTOMERS ADDED TODAY")x"},
        {16, R"x(A"==")x"},
        {18, R"x(A"#"# B"Customer Name"# C"Phone Number"# D"Address"# E"Status"# )x"
             R"x(F"Time Added"#)x"},
        {19, R"x(A=1 B"Ann" C"0300" D"-" E"active" F"10:15")x"},
        {21, R"x(A"Total New Customers: 1"*)x"},
        {23, R"x(A"==")x"},
        {24, R"x(A"SECTION 3: PRODUCTION ENTRIES")x"},
        {25, R"x(A"==")x"},
        {27, R"x(A"#"# B"Entry ID"# C"Time"# D"Item Name"# E"Category"# F"Quantity"# G"Unit"# )x"
             R"x(H"Unit Cost (USD)"# I"Total Cost (USD)"# J"Notes"#)x"},
        {28, R"x(A=1 B"#7" D"Bread" E"Bakery" F=0 G"piece" H=0$ I=3$)x"},
        {30, R"x(D"TOTAL" F=0 I=3$)x"},
        {31, R"x(A"Total Production Entries: 1"*)x"},
        {33, R"x(A"==")x"},
        {34, R"x(A"SECTION 4: SALES HISTORY - ALL TRANSACTIONS")x"},
        {35, R"x(A"==")x"},
        {37, sale_headers},
        {38, R"x(A=1 B"#11" C"11:00" D"Ann" E"0300" F"Bread" G"Bakery" H=2 I=2.5$ J=5$ K"CASH" )x"
             R"x(L"x")x"},
        {39, R"x(A=2 B"#0" D"Walk-in Customer" E"-" F"Cake" H=1 I=3$ J=3$ K"CASH")x"},
        {40, R"x(A=3 B"#13" D"Walk-in Customer" E"-" H=1.5 I=0$ J=0$ K"ONLINE")x"},
        {42, R"x(D"GRAND TOTAL"* H=4.5 J=8$)x"},
        {44, R"x(D"PAYMENT BREAKDOWN:")x"},
        {45, R"x(D"Cash Sales: 0 transactions" J=3$)x"},
        {46, R"x(D"Online Sales: 1 transactions" J=0$)x"},
        {47, R"x(D"Credit Sales: 0 transactions" J=0$)x"},
        {49, R"x(A"Total Sales Transactions: 3"*)x"},
        {51, R"x(A"==")x"},
        {52, R"x(A"SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)")x"},
        {53, R"x(A"==")x"},
        {55, order_headers},
        {56, R"x(A=1 B"#21" C"11:00" D"Walk-in" E=2 F"CREDIT" G=12.5$ H=0 I=0$ J=1.25$ K=13.75$ )x"
             R"x(L"COMPLETED")x"},
        {58, R"x(D"TOTALS"* G=12.5$ I=0$ J=1.25$ K=13.75$)x"},
        {59, R"x(A"Total Orders: 1"*)x"},
        {61, R"x(A"==")x"},
        {62, R"x(A"SECTION 4C: RETURNS / REFUNDS")x"},
        {63, R"x(A"==")x"},
        {65, return_headers},
        {66, R"x(A=1 B"#31" C"#21" D"15:45" E"Ann" F"PARTIAL" G"Bread x2.0" H=5$ I=0.5$ J=5.5$ )x"
             R"x(K"-")x"},
        {68, R"x(F"TOTALS"* H=5$ I=0.5$ J=5.5$)x"},
        {69, R"x(A"Total Returns: 1"*)x"},
        {71, R"x(A"==")x"},
        {72, R"x(A"SECTION 5: CASH FLOW - ALL ENTRIES")x"},
        {73, R"x(A"==")x"},
        {75, R"x(A"CASH IN (Money Received)"*)x"},
        {76, R"x(A"--")x"},
        {77, cash_headers},
        {78, R"x(A=1 B"#41" C"18:00" D"Other" E"Till" F=10$)x"},
        {80, R"x(E"SUBTOTAL CASH IN"* F=10$)x"},
        {82, R"x(A"CASH OUT (Expenses/Payments)"*)x"},
        {83, R"x(A"--")x"},
        {84, cash_headers},
        {85, R"x(A=1 B"#42" C"18:30" D"Rent" E"May" F=4$)x"},
        {87, R"x(E"SUBTOTAL CASH OUT"* F=4$)x"},
        {89, R"x(A"--")x"},
        {90, R"x(E"NET CASH FLOW"* F=6$ G"POSITIVE")x"},
        {91, R"x(A"--")x"},
        {92, R"x(A"Total Cash Flow Entries: 3"*)x"},
        {94, R"x(A"==")x"},
        {95, R"x(A"SECTION 6: RECORD SUMMARY")x"},
        {96, R"x(A"==")x"},
        {98, R"x(A"Category"# C"Count"# D"Details"#)x"},
        {99, R"x(A"New Items Added" C=1)x"},
        {100, R"x(A"New Customers Added" C=1)x"},
        {101, R"x(A"Production Entries" C=1 D"Qty: 0, Cost: USD 3.00")x"},
        {102, R"x(A"Sales Transactions" C=3 D"Qty: 4.5")x"},
        {103, R"x(A"Returns/Refunds" C=1 D"Refunded: USD 5.50 (incl. Tax: USD 0.50)")x"},
        {104, R"x(A"Cash In Entries" C=1 D"Total: USD 10.00")x"},
        {105, R"x(A"Cash Out Entries" C=1 D"Total: USD 4.00")x"},
        {106, R"x(A"--")x"},
        {107, R"x(A"Net Cash Flow"* D"USD 6.00 (POSITIVE)" E"Drawer Cash"* F=6$ G"Online"* H=0$)x"},
        {108, R"x(A"Net Sales"* D=15.25$)x"},
        {109, R"x(A"Tax Collected"* D=0.75$)x"},
        {110, R"x(A"Cost of Goods"* D=4$)x"},
        {111, R"x(A"Gross Profit"* D=11.25$)x"},
        {113, R"x(A"==")x"},
        {115, R"x(A"==")x"},
    };
    // Row 114 is the closing time row, which lies between the last two ruled rows, 113 and 115.
    expect_rows(without_times(cells.rows, {3, 114}), expected);
}

// The period crosses a month end on purpose: April 28 to May 3 goes into 2024/04, so the end date
// has no say in the folder, only in the file name.
TEST(ReportWorkbook, ARangeIsFiledUnderItsStartMonth) {
    TempDir dir;
    const auto file = write_range_excel(dir.path(), "2024-04-28", "2024-05-03", empty_report());
    EXPECT_EQ(file, dir.path() / "2024/04/Business_Report_2024-04-28_to_2024-05-03.xlsx");
    const auto cells = read_xlsx(file);
    EXPECT_EQ(cells.sheet_names, std::vector<std::string>{"Range Report"});
    // Only the title rows are compared, as the tests above cover the sections of the same kind of
    // data. at() throws when the row is absent, which fails the test.
    EXPECT_EQ(cells.rows.at(1), R"x(A"BUSINESS REPORT - DATE RANGE")x");
    EXPECT_EQ(cells.rows.at(2), R"x(A"Period: 2024-04-28 to 2024-05-03")x");
}

// Money cells are numbers at the cent in the money format, quantities numbers at the thousandth,
// so no binary noise shows; the summary gives the drawer's net beside online money's.
TEST(ReportWorkbook, MoneyAndQuantitiesCarryNoNoiseAndTheDrawerNetStandsBesideOnline) {
    TempDir dir;
    ReportData report = empty_report();
    // The long decimals are what binary arithmetic leaves behind: 676.4900000000002 has to be
    // stored as 676.49 and 238.87699999999998 as 238.877. The price of 0.1 must stay 0.1.
    report["itemsAdded"] = ReportData::parse(
        R"([{"name": "Flour", "cost_price": 676.4900000000002, "selling_price": 0.1,
             "stock": 238.87699999999998}])");
    // Online money is 30 in and 5 out, so 25. The drawer gets 20 + 7.5 = 27.5, where the entry of
    // 20 has no payment method and counts as cash. Both together are the 52.50 of the summary
    // text.
    report["cash"] = ReportData::parse(R"([
        {"id": 1, "type": "IN", "amount": 30, "payment_method": "online"},
        {"id": 2, "type": "IN", "amount": 20},
        {"id": 3, "type": "IN", "amount": 7.5, "payment_method": "cash"},
        {"id": 4, "type": "OUT", "amount": 5, "payment_method": "online"}])");
    const auto cells = read_xlsx(write_day_excel(dir.path(), "2024-05-17", report));
    // Row 10 is the first item line, below the headings in row 9, because section 1 comes first
    // whenever there are items.
    EXPECT_EQ(cells.rows.at(10), R"x(A=1 B"Flour" D=676.49$ E=0.1$ G=0 H=238.877)x");
    // The row is looked up by how it starts because its number depends on the sections above it.
    // The match is case-sensitive and begins at column A, so the NET CASH FLOW line of section 5
    // is not taken for it.
    const auto net = std::find_if(cells.rows.begin(), cells.rows.end(), [](const auto& row) {
        return row.second.starts_with(R"x(A"Net Cash Flow")x");
    });
    // This has to stop the test, since the next line reads through the iterator and end() has no
    // row.
    ASSERT_NE(net, cells.rows.end());
    EXPECT_EQ(net->second,
              R"x(A"Net Cash Flow"* D"PKR 52.50 (POSITIVE)" E"Drawer Cash"* F=27.5$ G"Online"* H=25$)x");
}

// Texts longer than a cell holds are cut, and characters XML cannot carry are replaced, so the
// file stays one that every spreadsheet program opens.
TEST(ReportWorkbook, CellTextsStayValid) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::string long_text(40'000, 'x');
    // The limit of 32,767 counts characters, not bytes. In the second case 32,766 letters are
    // followed by two characters of two bytes each: the first still fits and is kept whole, the
    // second is dropped, which leaves 32,768 bytes. A cut by bytes would split the first one. A
    // control character and a byte that is not UTF-8 each become U+FFFD, written EF BF BD.
    const Case cases[] = {
        {long_text, std::string(32'767, 'x')},
        {std::string(32'766, 'x') + "\xC3\xA9\xC3\xA9", std::string(32'766, 'x') + "\xC3\xA9"},
        {"Bell\x07", "Bell\xEF\xBF\xBD"},
        {"Bad \xFF byte", "Bad \xEF\xBF\xBD byte"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ReportData report = empty_report();
        // The name is put in as a string and not through JSON text, and it is the item's only key,
        // so the row below also shows prices and stock falling back to 0.
        report["itemsAdded"] = ReportData::array({{{"name", c.name}}});
        const auto cells = read_xlsx(write_day_excel(dir.path(), "2024-05-17", report));
        // On failure only the first 8 bytes and the length of the expected text are added to the
        // message, to tell the cases apart.
        EXPECT_EQ(cells.rows.at(10), "A=1 B\"" + c.shown + "\" D=0$ E=0$ G=0 H=0")
            << c.shown.substr(0, 8) << "... of " << c.shown.size() << " bytes";
    }
}

// The desktop shell sets the user's locale; under a decimal comma the writer would otherwise put
// 94,5 into the file.
TEST(ReportWorkbook, NumbersAreWrittenInTheCNotationUnderAnyLocale) {
    TempDir dir;
    // The locale is built inside the temporary folder, so the test does not depend on which
    // locales the machine has installed and leaves none behind there.
    const std::string locales = (dir.path() / "locales").string();
    std::filesystem::create_directories(locales);
    REQUIRE_TOOLS({"localedef", "libc-bin"});
    const testing::ToolRun made = testing::run_tool(
        "localedef -i de_DE -f UTF-8 " + testing::shell_quoted(locales + "/de_DE.UTF-8"));
    ASSERT_EQ(made.status, 0) << "localedef cannot make de_DE.UTF-8 (its sources come with the "
                                 "Debian package locales): "
                              << made.output;
    // LOCPATH must be set before setlocale, which looks there for the compiled locale.
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ReportData report = empty_report();
    report["itemsAdded"] = ReportData::array({{{"name", "Bread"}, {"cost_price", 94.5}}});
    std::filesystem::path file;
    // The locale belongs to the whole process. If the write throws, it has to be set back before
    // the exception leaves, or later tests in this process would run under the decimal comma.
    try {
        file = write_day_excel(dir.path(), "2024-05-17", report);
    } catch (...) {
        std::setlocale(LC_ALL, "C");
        throw;
    }
    char shown[16];
    // This formats a number while the locale is still active. Without the proof of "94,5", the
    // test would also pass if setlocale had changed nothing.
    std::snprintf(shown, sizeof shown, "%.1f", 94.5);
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_STREQ(shown, "94,5") << "the locale was not in force";
    // The workbook is read only after the C locale is back, so the reader's own number handling
    // cannot influence the result.
    EXPECT_EQ(read_xlsx(file).rows.at(10), R"x(A=1 B"Bread" D=94.5$ E=0$ G=0 H=0)x");
}

// Three writes fail for different reasons: a date that is really a path, a plain file where the
// month folder should go, and a folder that already has the report's name. Each must end in a
// CommandError.
TEST(ReportWorkbook, RefusesBadDatesAndBadFoldersAndLeavesNothing) {
    TempDir dir;
    EXPECT_THROW(write_day_excel(dir.path(), "../../x", empty_report()), CommandError);
    std::filesystem::create_directories(dir.path() / "2024");
    { std::ofstream(dir.path() / "2024/05") << "a file"; }
    EXPECT_THROW(write_day_excel(dir.path(), "2024-05-17", empty_report()), CommandError);
    std::filesystem::create_directories(dir.path() / "2024/06/Business_Report_2024-06-01.xlsx");
    EXPECT_THROW(write_day_excel(dir.path(), "2024-06-01", empty_report()), CommandError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "2024/06/Business_Report_2024-06-01.xlsx"));
    std::vector<std::string> left;
    // The listing may hold only what the test itself created, so a half-written or temporary file
    // left by a failed write shows up as an extra entry. The order of a directory walk is
    // unspecified, hence the sort.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        left.push_back(entry.path().lexically_relative(dir.path()).string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"2024", "2024/05", "2024/06",
                                              "2024/06/Business_Report_2024-06-01.xlsx"}));
}

}  // namespace
}  // namespace tillora
