#pragma once
// The sales history's list of a date range read a window at a time: the orders of the range that
// pass its payment and customer filters, sorted by one of the list's columns, from an offset; and
// the counts of its summary cards over the same orders. A year of orders is never read whole: the
// default order walks the range's index from its newest end and stops after the window.
//
// The sort is one of a fixed list of statements; nothing a caller sends becomes SQL text. Equal
// values of a sort column keep the default order (newest date, then newest created, then newest
// id), whichever the direction, as a stable sort of that order would.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

enum class OrderSort {
    date,
    id,
    created_at,
    customer_name,
    item_count,
    total_amount,
    payment_method
};
enum class SortDirection { ascending, descending };

// The sort of the list column KEY ("date" is the list's own order), or nothing for any other text.
std::optional<OrderSort> order_sort_named(std::string_view key);

// The orders dated from `start` to `end` (inclusive, compared as texts) paid `payment_method` and
// sold to `customer_id` (0: to no customer); an absent filter lets every order through.
struct OrderRange {
    std::string start;
    std::string end;
    std::optional<std::string> payment_method;
    std::optional<std::int64_t> customer_id;
};

// The counts of the range's orders: all of them, those returned in full or in part, and over
// the orders not returned in full their items and how many were paid each way the till takes.
struct OrderRangeCounts {
    std::int64_t total = 0;
    std::int64_t returned = 0;
    std::int64_t partial = 0;
    double items = 0;
    std::int64_t cash = 0;
    std::int64_t online = 0;
    std::int64_t credit = 0;
};

OrderRangeCounts read_order_range_counts(Connection& connection, const OrderRange& range);

// The `total` of those counts alone, for the windows further down a list.
std::int64_t read_order_range_total(Connection& connection, const OrderRange& range);

// The JSON array text of at most LIMIT orders of the range in the sort's order, skipping the first
// OFFSET, written as the range's whole list writes its rows (`OrderSummary`).
std::string order_window_text(Connection& connection, const OrderRange& range, OrderSort sort,
                              SortDirection direction, std::int64_t offset, std::int64_t limit);

}  // namespace tillora::db
