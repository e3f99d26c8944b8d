/*
 * Reads an order list of a date range one window at a time, and counts the orders behind it. The
 * window, the full counts and the bare total share one range filter, so they speak of the same set
 * of orders. A sort key is first turned into an OrderSort, which then picks a prepared statement
 * by its number. The parameters ?1 to ?4 mean the same in each statement, and only the window adds
 * ?5 and ?6.
 */
#include "db/reads/order_window_reads.h"

#include <fmt/format.h>

#include <array>

#include "db/list_text.h"
#include "db/reads/order_reads.h"
#include "db/records/order_records.h"

namespace tillora::db {
namespace {

// ?1 and ?2 the range, ?3 the payment method and ?4 the customer (NULL for any).
constexpr std::string_view k_range_filter =
    "o.date BETWEEN ?1 AND ?2 AND (?3 IS NULL OR o.payment_method = ?3) AND (?4 IS NULL OR "
    "COALESCE(o.customer_id, 0) = ?4)";

// The list's own order; the index on (date, created_at) gives it without a sort.
constexpr std::string_view k_newest = "o.date DESC, o.created_at DESC, o.id DESC";

struct SortColumn {
    std::string_view key;
    // What is compared: an absent value as 0 or as the empty text, a text without its case.
    std::string_view expression;
};

// The rows stand in the order of OrderSort, because an enum value is used as an index here and an
// index is cast back to the enum. A new sort needs its place in both. The date row has no
// expression, since order_by answers that sort before it looks here.
constexpr std::array<SortColumn, 7> k_sort_columns = {{
    {"date", ""},
    {"id", "o.id"},
    {"created_at", "o.created_at"},
    {"customer_name", "LOWER(COALESCE(c.name, ''))"},
    {"item_count", "COALESCE(o.item_count, 0)"},
    {"total_amount", "COALESCE(o.total_amount, 0)"},
    {"payment_method", "LOWER(COALESCE(o.payment_method, ''))"},
}};

// The date sort turns all three terms round, so ascending is the exact mirror of descending. Any
// other column turns only its own term and keeps the newest-first tie-break: customer_name
// ascending gives "LOWER(COALESCE(c.name, '')) ASC, o.date DESC, o.created_at DESC, o.id DESC".
// Ending on the id leaves no ties, so windows neither overlap nor skip.
std::string order_by(OrderSort sort, SortDirection direction) {
    const bool descending = direction == SortDirection::descending;
    if (sort == OrderSort::date) {
        return descending ? std::string(k_newest) : "o.date ASC, o.created_at ASC, o.id ASC";
    }
    return fmt::format("{} {}, {}", k_sort_columns[static_cast<size_t>(sort)].expression,
                       descending ? "DESC" : "ASC", k_newest);
}

// The ids of the window are found first, from the sort's columns alone, and only their rows are
// then read whole, so a sort of a year reads no discount counts beyond the window's. ?5 is the
// offset, ?6 the limit.
std::string window_sql(OrderSort sort, SortDirection direction) {
    const std::string order = order_by(sort, direction);
    // The ORDER BY is needed twice: the inner one decides which ids fall in the window, and the
    // outer one sorts the rows, since IN keeps no order. With offset 100 and limit 50 the inner
    // query picks places 101 to 150. The subquery has its own o and c, so the same text fits both.
    return order_summaries_sql(fmt::format(
        "WHERE o.id IN (SELECT o.id FROM orders o LEFT JOIN customers c ON o.customer_id = c.id "
        "WHERE {0} ORDER BY {1} LIMIT ?6 OFFSET ?5) ORDER BY {1}",
        k_range_filter, order));
}

const std::string& window_statement(OrderSort sort, SortDirection direction) {
    // All 14 statements, 7 sorts in 2 directions, are built on the first call. Slot 0 is ascending
    // and slot 1 descending, as the lookup below expects.
    static const auto statements = [] {
        std::array<std::array<std::string, 2>, k_sort_columns.size()> all;
        for (size_t index = 0; index < all.size(); ++index) {
            all[index][0] = window_sql(static_cast<OrderSort>(index), SortDirection::ascending);
            all[index][1] = window_sql(static_cast<OrderSort>(index), SortDirection::descending);
        }
        return all;
    }();
    return statements[static_cast<size_t>(sort)][direction == SortDirection::descending ? 1 : 0];
}

// A comparison counts as 1 or 0, so SUM counts the matching orders. IS NOT keeps an order with a
// NULL status, which != would drop. Orders of 4 items returned, 3 partly returned and 2 kept give
// items 5. TOTAL yields a real number, 0.0 for no rows, which is why items is read as a real.
const std::string& counts_sql() {
    static const std::string sql = fmt::format(
        "SELECT COUNT(*) as total, COALESCE(SUM(o.status = 'returned'), 0) as returned, "
        "COALESCE(SUM(o.status = 'partial_return'), 0) as partial, {0} as items, {1} as cash, "
        "{2} as online, {3} as credit FROM orders o WHERE {4}",
        "TOTAL(CASE WHEN o.status IS NOT 'returned' THEN o.item_count END)",
        "COALESCE(SUM(o.status IS NOT 'returned' AND o.payment_method = 'cash'), 0)",
        "COALESCE(SUM(o.status IS NOT 'returned' AND o.payment_method = 'online'), 0)",
        "COALESCE(SUM(o.status IS NOT 'returned' AND o.payment_method = 'credit'), 0)",
        k_range_filter);
    return sql;
}

const std::string& total_sql() {
    static const std::string sql =
        fmt::format("SELECT COUNT(*) as total FROM orders o WHERE {}", k_range_filter);
    return sql;
}

}  // namespace

// The match is exact, case included; "total_amount" at index 5 becomes OrderSort::total_amount.
std::optional<OrderSort> order_sort_named(std::string_view key) {
    for (size_t index = 0; index < k_sort_columns.size(); ++index) {
        if (k_sort_columns[index].key == key) return static_cast<OrderSort>(index);
    }
    return std::nullopt;
}

// An aggregate without GROUP BY gives one row even for an empty range, so fetch_one finds its row.
OrderRangeCounts read_order_range_counts(Connection& connection, const OrderRange& range) {
    return fetch_one(connection, counts_sql(),
                     {range.start, range.end, range.payment_method, range.customer_id},
                     [](const Row& row) {
                         return OrderRangeCounts{row.integer("total"),   row.integer("returned"),
                                                 row.integer("partial"), row.real("items"),
                                                 row.integer("cash"),    row.integer("online"),
                                                 row.integer("credit")};
                     });
}

std::int64_t read_order_range_total(Connection& connection, const OrderRange& range) {
    return fetch_one(connection, total_sql(),
                     {range.start, range.end, range.payment_method, range.customer_id},
                     [](const Row& row) { return row.integer("total"); });
}

std::string order_window_text(Connection& connection, const OrderRange& range, OrderSort sort,
                              SortDirection direction, std::int64_t offset, std::int64_t limit) {
    // The values stand in the order of ?1 to ?6, so offset comes before limit although the SQL
    // names LIMIT first.
    return list_text(
        connection, window_statement(sort, direction),
        {range.start, range.end, range.payment_method, range.customer_id, offset, limit},
        order_summary_from_row);
}

}  // namespace tillora::db
