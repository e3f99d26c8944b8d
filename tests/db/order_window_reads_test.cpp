// The sales history's window of a range against the range's whole list: the same rows in the
// same shape, filtered and sorted as the page filtered and sorted the whole list, a window at a
// time; its figures equal to the book's and the return summary's, and its counts to the page's
// rule over the whole list; and every argument outside its bounds refused before anything is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"

namespace tillora {
namespace {

using testing::ids_of;
using testing::order_line;

// Both ends of the range are inclusive: the orders of 2026-03-01 and of 2026-03-03 are expected in
// it, and order 8, dated 2026-03-04, is the one that must stay out. Moving either date changes the
// ids, counts and sums written out in the tests.
constexpr const char* k_start = "2026-03-01";
constexpr const char* k_end = "2026-03-03";

// Eight orders, seven of them in the range: walk-ins and two customers, each way of paying, an
// order discount, a line discount, taxes, a full and a partial return, a credit sale partly paid.
// Orders 6 and 7 were created at the same second.
class OrderWindow : public ::testing::Test {
  protected:
    // The tests name orders and customers by number, so the steps here must keep their order.
    // Customers are inserted before the orders that refer to them, orders get ids 1 to 8 in the
    // sequence of the table, and returns and the payment come last because they act on orders
    // already placed.
    void SetUp() override {
        const auto bread = testing::add_stocked_item(harness, "Bread", 4, 10, 1000);
        const auto cake = testing::add_stocked_item(harness, "Cake", 30, 60, 1000);
        const auto milk = testing::add_stocked_item(harness, "Milk", 2, 5, 1000);
        // Sara must become customer 1 and Omar customer 2, since the orders below and the customer
        // filters use those ids directly.
        testing::run_sql(harness,
                         "INSERT INTO customers (name, phone) VALUES ('sara', '0300'), ('Omar', "
                         "'0301')");
        const json gst = json::array({{{"name", "GST"}, {"rate", 5}, {"amount", 3}}});
        // The item discount counts as a percentage: two breads at 10 less 2% make 19.6, which is
        // the amount in the net sales worked out at the end of the file.
        json discounted = order_line(bread, 2, 10);
        discounted["itemDiscount"] = 2;
        // An order with no payment_method here is expected back as cash, and one with no
        // customer_id as a walk-in. That is why orders 1, 4 and 6 answer the cash filter and
        // orders 1, 4 and 7 the walk-in filter.
        const struct {
            const char* date;
            std::vector<json> lines;
            json fields;
            const char* created_at;
        } orders[] = {
            {"2026-03-01",
             {order_line(bread, 3, 10)},
             {{"discount_percent", 10}},
             "2026-03-01 09:00:00"},
            {"2026-03-01",
             {order_line(cake, 1, 60)},
             {{"payment_method", "credit"}, {"customer_id", 1}, {"taxes", gst}},
             "2026-03-01 10:00:00"},
            {"2026-03-02",
             {discounted, order_line(milk, 1, 5)},
             {{"payment_method", "online"}, {"customer_id", 2}},
             "2026-03-02 09:00:00"},
            {"2026-03-02", {order_line(milk, 4, 5)}, json::object(), "2026-03-02 10:00:00"},
            {"2026-03-02",
             {order_line(bread, 5, 10)},
             {{"payment_method", "credit"}, {"customer_id", 1}},
             "2026-03-02 11:00:00"},
            {"2026-03-03",
             {order_line(cake, 2, 60), order_line(bread, 1, 10)},
             {{"customer_id", 2}, {"discount_percent", 5}, {"taxes", gst}},
             "2026-03-03 09:00:00"},
            {"2026-03-03",
             {order_line(milk, 1, 5)},
             {{"payment_method", "online"}},
             "2026-03-03 09:00:00"},
            {"2026-03-04", {order_line(milk, 2, 5)}, json::object(), "2026-03-04 09:00:00"},
        };
        for (const auto& order : orders) {
            json fields = order.fields;
            fields["date"] = order.date;
            // The creation time is written over once the order exists, so that sorting by
            // created_at rests on the table's fixed times and not on the moment the test runs. It
            // also gives orders 6 and 7 their tie.
            const std::int64_t id = testing::place_order(harness, order.lines, fields);
            testing::run_sql(harness, "UPDATE orders SET created_at = ?1 WHERE id = ?2",
                             {order.created_at, id});
        }
        // Order 4 sold four milks and gets all four back, so it ends as returned. Order 5 sold
        // five breads and gets two back, so it ends as a partial return worth 50 - 20 = 30.
        give_back(4, "full", {{milk, "Milk", 4, 5}});
        give_back(5, "partial", {{bread, "Bread", 2, 10}});
        // Paying 10 leaves part of order 5's credit open. The expected net sales still take the
        // order at 30, so the payment must not change them.
        harness.ok("credit_pay_partial", {{"orderId", 5}, {"amount", 10}});
        // Both returns made on the range's last day, so that their refunds fall in the range.
        testing::run_sql(harness, "UPDATE returns SET return_date = ?1", {k_end});
    }

    // One line of a return. It is filled by position in the calls above, so the order of the
    // fields matters.
    struct Returned {
        std::int64_t item_id;
        const char* name;
        double quantity;
        double unit_price;
    };
    // The return goes through the application's own command instead of SQL, so the order statuses
    // that the figures test reads are set by the code that sets them in use.
    void give_back(std::int64_t order_id, const char* type, const std::vector<Returned>& lines) {
        json items = json::array();
        for (const Returned& line : lines) {
            items.push_back({{"item_id", line.item_id},
                             {"item_name", line.name},
                             {"quantity", line.quantity},
                             {"unit_price", line.unit_price}});
        }
        harness.ok("returns_create", {{"orderData",
                                       {{"order_id", order_id},
                                        {"return_type", type},
                                        {"reason", "other"},
                                        {"notes", ""},
                                        {"items", items}}}});
    }

    // Fills in only what the caller left out, so a test names just the arguments it is about. The
    // argument must be a JSON object: value() throws on a null, which is why callers with nothing
    // to say pass json::object(). The default limit of 500 is the largest one accepted and holds
    // the whole fixture in one window.
    json window(json args) {
        args["start"] = args.value("start", k_start);
        args["end"] = args.value("end", k_end);
        if (!args.contains("offset")) args["offset"] = 0;
        if (!args.contains("limit")) args["limit"] = 500;
        return harness.ok("orders_get_window", args);
    }

    // The whole range's list as the page filtered it: by payment method, and by customer with
    // "walk-in" for the orders of no customer.
    json whole_list(const json& payment, const json& customer) {
        // A null filter lets all orders through, but an empty text does not: it would match no
        // payment method and no customer id, so callers turn it into null first. Rows are kept in
        // the order they were read, so for credit and customer 1 the result is orders 5, then 2.
        json kept = json::array();
        for (const json& order :
             harness.ok("orders_get_by_date_range", {{"start", k_start}, {"end", k_end}})) {
            const bool walk_in = order["customer_id"].is_null() || order["customer_id"] == 0;
            if (!payment.is_null() && order["payment_method"] != payment) continue;
            if (customer == "walk-in" && !walk_in) continue;
            // The walk-in check must come before the conversion, because reading a null
            // customer_id as a number would throw. The id is compared as text since the filter
            // arrives as text.
            if (customer.is_string() && customer != "walk-in" &&
                (walk_in || std::to_string(order["customer_id"].get<std::int64_t>()) != customer))
                continue;
            kept.push_back(order);
        }
        return kept;
    }

    // GoogleTest builds a new fixture object for each test, so each one gets its own harness and
    // SetUp runs again. The fixed ids hold only while that harness starts without orders or
    // customers.
    testing::AppHarness harness;
};

// The page's sort of a list column: a stable sort of the list's own order by the column's value,
// numbers as numbers, texts without their case, an absent value as 0 or the empty text.
std::vector<std::int64_t> page_sorted(const json& list, const std::string& key, bool descending) {
    // Sorts a copy, so the caller's list keeps its own order and can be used again for the next
    // column.
    std::vector<json> rows(list.begin(), list.end());
    const bool numeric = key == "id" || key == "item_count" || key == "total_amount";
    // The row is const, so its key must be present: operator[] cannot add a missing one there.
    // Null and other non-text values become the empty text.
    const auto text = [&](const json& row) {
        std::string value = row[key].is_string() ? row[key].get<std::string>() : "";
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for bytes outside ASCII.
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value;
    };
    const auto number = [&](const json& row) {
        return row[key].is_number() ? row[key].get<double>() : 0.0;
    };
    // Both directions use a strict comparison, so equal rows keep the list's order either way and
    // descending is not ascending reversed. By created_at, ascending ends in 7, 6 and descending
    // begins with 7, 6.
    std::stable_sort(rows.begin(), rows.end(), [&](const json& a, const json& b) {
        if (numeric) return descending ? number(a) > number(b) : number(a) < number(b);
        return descending ? text(a) > text(b) : text(a) < text(b);
    });
    return ids_of(json(rows));
}

TEST_F(OrderWindow, TheDefaultWindowIsTheRangesListRowForRow) {
    const json list = harness.ok("orders_get_by_date_range", {{"start", k_start}, {"end", k_end}});
    const json answer = window(json::object());
    // This compares the two arrays in depth, so a field that is missing, added or of another value
    // in a single row fails it, as does a different row order.
    EXPECT_EQ(answer["orders"], list);
    EXPECT_EQ(answer["total"], 7);
    EXPECT_EQ(ids_of(answer["orders"]), (std::vector<std::int64_t>{7, 6, 5, 4, 3, 2, 1}));
}

// Each case is checked twice against the same written ids: once through the window's filter and
// once through whole_list, which also proves the helper that the other tests lean on. An unknown
// method or customer id, such as cheque or 99, gives an empty list and not an error.
TEST_F(OrderWindow, FiltersKeepTheOrdersThePageKept) {
    const struct {
        json payment;
        json customer;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {nullptr, nullptr, {7, 6, 5, 4, 3, 2, 1}},
        {"cash", nullptr, {6, 4, 1}},
        {"credit", nullptr, {5, 2}},
        {"online", nullptr, {7, 3}},
        {"", nullptr, {7, 6, 5, 4, 3, 2, 1}},
        {nullptr, "walk-in", {7, 4, 1}},
        {nullptr, "1", {5, 2}},
        {nullptr, "2", {6, 3}},
        {nullptr, "", {7, 6, 5, 4, 3, 2, 1}},
        {"cash", "2", {6}},
        {"credit", "walk-in", {}},
        {"cheque", nullptr, {}},
        {nullptr, "99", {}},
    };
    for (const auto& c : cases) {
        const json answer = window({{"payment_method", c.payment}, {"customer", c.customer}});
        EXPECT_EQ(ids_of(answer["orders"]), c.ids) << c.payment << " " << c.customer;
        // The total counts the rows that pass the filter, not the whole range: 3 for cash, 0 for
        // credit walk-ins, since both credit sales belong to customer 1.
        EXPECT_EQ(answer["total"], c.ids.size()) << c.payment << " " << c.customer;
        // An empty text means no filter to the command, but whole_list knows only null for that.
        const json payment = c.payment == "" ? json(nullptr) : c.payment;
        const json customer = c.customer == "" ? json(nullptr) : c.customer;
        EXPECT_EQ(ids_of(whole_list(payment, customer)), c.ids) << c.payment << " " << c.customer;
    }
}

TEST_F(OrderWindow, EverySortBothWaysIsThePagesSortReadAWindowAtATime) {
    // The list in its default order, newest id first, is the base of the expected sorts, because
    // ties fall back on it.
    const json list = whole_list(nullptr, nullptr);
    const struct {
        const char* sort;
        const char* direction;
    } cases[] = {
        {"id", "asc"},
        {"id", "desc"},
        {"created_at", "asc"},
        {"created_at", "desc"},
        {"customer_name", "asc"},
        {"customer_name", "desc"},
        {"item_count", "asc"},
        {"item_count", "desc"},
        {"total_amount", "asc"},
        {"total_amount", "desc"},
        {"payment_method", "asc"},
        {"payment_method", "desc"},
    };
    for (const auto& c : cases) {
        const std::vector<std::int64_t> expected =
            page_sorted(list, c.sort, std::string(c.direction) == "desc");
        std::vector<std::int64_t> paged;
        // Offsets 0, 3 and 6 read windows of 3, 3 and 1 rows. If ties were broken differently from
        // one call to the next, an order would turn up twice or be missing when the windows are
        // joined.
        for (int offset = 0; offset < 9; offset += 3) {
            const json part = window(
                {{"sort", c.sort}, {"direction", c.direction}, {"offset", offset}, {"limit", 3}});
            EXPECT_EQ(part["total"], 7) << c.sort << " " << c.direction;
            for (std::int64_t id : ids_of(part["orders"])) paged.push_back(id);
        }
        EXPECT_EQ(paged, expected) << c.sort << " " << c.direction;
    }
    // Sorting by date is checked apart because ascending is the exact reverse of the list. The
    // stable rule of the other columns would keep newer ids first within a day and give 2, 1, 5,
    // 4, 3, 7, 6.
    EXPECT_EQ(ids_of(window({{"sort", "date"}, {"direction", "desc"}})["orders"]), ids_of(list));
    EXPECT_EQ(ids_of(window({{"sort", "date"}, {"direction", "asc"}})["orders"]),
              (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
    // An empty sort or direction is an absent one, as a client terminal sends it.
    EXPECT_EQ(ids_of(window({{"sort", ""}, {"direction", ""}})["orders"]), ids_of(list));
    // The two orders of one second keep the list's order (newest id first) both ways.
    EXPECT_EQ(
        ids_of(window(
            {{"sort", "created_at"}, {"direction", "asc"}, {"limit", 2}, {"offset", 5}})["orders"]),
        (std::vector<std::int64_t>{7, 6}));
}

// The cases take both accepted limits, 1 and 500, a window cut short by the end of the list, one
// starting just past the last row at offset 7, and one far beyond it. Past the end the rows are
// empty but the total is still 7.
TEST_F(OrderWindow, WindowsAtAndPastTheEndAndTheLimitsBounds) {
    const struct {
        int offset;
        int limit;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {0, 1, {7}}, {6, 500, {1}}, {5, 2, {2, 1}}, {7, 1, {}}, {1000, 500, {}},
    };
    for (const auto& c : cases) {
        const json answer = window({{"offset", c.offset}, {"limit", c.limit}});
        EXPECT_EQ(ids_of(answer["orders"]), c.ids) << c.offset << "+" << c.limit;
        EXPECT_EQ(answer["total"], 7) << c.offset << "+" << c.limit;
        // Only the window that starts the list carries the figures above the table.
        EXPECT_EQ(answer.contains("figures"), c.offset == 0) << c.offset;
        EXPECT_EQ(answer.contains("returns"), c.offset == 0) << c.offset;
    }
    // A range with no orders must answer with an empty array; a null or a missing key would not
    // compare equal.
    EXPECT_EQ(window({{"start", "2026-04-01"}, {"end", "2026-04-30"}})["orders"], json::array());
}

TEST_F(OrderWindow, RefusesEveryArgumentOutsideItsBoundsAndReadsNothing) {
    const json plain = {{"start", k_start}, {"end", k_end}, {"offset", 0}, {"limit", 10}};
    // Changes one argument of an otherwise valid call, so the error can come only from that
    // argument.
    const auto with = [&](const char* key, json value) {
        json args = plain;
        args[key] = std::move(value);
        return args;
    };
    // Names are matched exactly, letter case included, so Total_amount, ASC and Walk-in are
    // refused. 2026-02-30 has the right shape but is no real day. Customer 0 is refused as a
    // filter although whole_list counts an order with that id as a walk-in. The text "10" fails on
    // its type, before the bounds are looked at.
    const struct {
        json args;
        const char* error;
    } cases[] = {
        {with("limit", 0), "Invalid limit: 0 (expected 1 to 500)"},
        {with("limit", 501), "Invalid limit: 501 (expected 1 to 500)"},
        {with("limit", -5), "Invalid limit: -5 (expected 1 to 500)"},
        {with("offset", -1), "Invalid offset: -1 (expected 0 or more)"},
        {with("sort", "total_amount DESC; DROP TABLE orders"),
         "Invalid sort: total_amount DESC; DROP TABLE orders (expected date, id, created_at, "
         "customer_name, item_count, total_amount or payment_method)"},
        {with("sort", "Total_amount"),
         "Invalid sort: Total_amount (expected date, id, created_at, customer_name, item_count, "
         "total_amount or payment_method)"},
        {with("sort", "notes"),
         "Invalid sort: notes (expected date, id, created_at, customer_name, item_count, "
         "total_amount or payment_method)"},
        {with("direction", "ASC"), "Invalid direction: ASC (expected asc or desc)"},
        {with("direction", "up"), "Invalid direction: up (expected asc or desc)"},
        {with("start", "2026-02-30"), "Invalid date: 2026-02-30 (expected YYYY-MM-DD)"},
        {with("end", "x"), "Invalid date: x (expected YYYY-MM-DD)"},
        {with("customer", "abc"), "Invalid customer filter: abc"},
        {with("customer", "0"), "Invalid customer filter: 0"},
        {with("customer", "Walk-in"), "Invalid customer filter: Walk-in"},
        {with("limit", "10"),
         "invalid args `limit` for command `orders_get_window`: invalid type: "
         "string \"10\", expected i64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(harness.error("orders_get_window", c.args), c.error) << c.args;
    // The end is moved one day on so that order 8 counts too: all eight orders must still be there
    // after the refused calls.
    EXPECT_EQ(
        harness.ok("orders_get_by_date_range", {{"start", k_start}, {"end", "2026-03-04"}}).size(),
        8u);
}

TEST_F(OrderWindow, FiguresAreTheBooksAndCountTheWholeListAsThePageDid) {
    const struct {
        json payment;
        json customer;
    } cases[] = {
        {nullptr, nullptr},   {"cash", nullptr}, {"credit", nullptr}, {"online", nullptr},
        {nullptr, "walk-in"}, {nullptr, "1"},    {"credit", "1"},     {"cash", "walk-in"},
    };
    for (const auto& c : cases) {
        // The window is read from offset 0, the default, because the figures and the returns are
        // left out of later windows.
        const json answer = window({{"payment_method", c.payment}, {"customer", c.customer}});
        const json& figures = answer["figures"];
        const json book = harness.ok("sales_get_figures", {{"start", k_start},
                                                           {"end", k_end},
                                                           {"payment_method", c.payment},
                                                           {"customer", c.customer}});
        EXPECT_EQ(figures["net_sales"], book["net_sales"]) << c.payment << " " << c.customer;
        // The return summary is asked for by dates alone, so the same returns are expected
        // whatever the payment or customer filter.
        EXPECT_EQ(answer["returns"],
                  harness.ok("returns_get_summary", {{"startDate", k_start}, {"endDate", k_end}}));
        // All three methods start at 0 because by_method is compared as a whole object: the answer
        // must list a method without orders as 0 and not leave it out.
        json counted = {{"active", 0},
                        {"returned", 0},
                        {"partial", 0},
                        {"items", 0.0},
                        {"by_method", {{"cash", 0}, {"credit", 0}, {"online", 0}}}};
        const json list = whole_list(c.payment, c.customer);
        for (const json& order : list) {
            // A fully returned order adds to the returned count and to nothing else. For cash the
            // list is 6, 4 and 1; order 4 is skipped here, leaving 2 active and 2 under cash.
            if (order["status"] == "returned") {
                counted["returned"] = counted["returned"].get<int>() + 1;
                continue;
            }
            // There is no skip here: a partly returned order is still active, so its items and its
            // payment method are counted as well.
            if (order["status"] == "partial_return")
                counted["partial"] = counted["partial"].get<int>() + 1;
            counted["items"] = counted["items"].get<double>() + order["item_count"].get<double>();
            // This is a reference into counted, so the next line updates the tally in place. A
            // method other than the three set up above would appear as null and make get<int>()
            // throw.
            json& method = counted["by_method"][order["payment_method"].get<std::string>()];
            method = method.get<int>() + 1;
        }
        // Worked out after the loop, once the returned orders are known: 7 - 1 = 6 for the
        // unfiltered range.
        counted["active"] = static_cast<int>(list.size()) - counted["returned"].get<int>();
        for (const char* key : {"active", "returned", "partial", "items", "by_method"})
            EXPECT_EQ(figures[key], counted[key]) << key << " " << c.payment << " " << c.customer;
    }
    // The fixture's figures themselves, so that a fixture that lost its discounts, taxes,
    // returns or payment would show here: 27 + 60 + (19.6 + 5) + (20 - 20) + (50 - 20) + 123.5 +
    // 5, the taxes apart.
    const json all = window(json::object())["figures"];
    // The comparison is exact, with no tolerance, so the figure must arrive as the same double as
    // 270.1.
    EXPECT_EQ(all["net_sales"], 270.1);
    EXPECT_EQ(all["returned"], 1);
    EXPECT_EQ(all["partial"], 1);
    EXPECT_EQ(all["active"], 6);
}

}  // namespace
}  // namespace tillora
