#pragma once
// The orders of a busy shop for the benches: day N counted from a fixed date, and one order of
// equal cash lines with the sale rows and the cash row a till writes for it.

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "db/query.h"

namespace tillora::bench {

inline std::string date_of_day(int day) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{20'000 + day}}};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

struct SeededOrder {
    int lines;                            // one unit of one product each
    int items;                            // products 1..items, taken in turn from `first_item`
    double unit_price;                    // each line's price and total
    double first_line_discount = 0;       // the item discount of the order's first line
    const char* cash_text = "Order #{}";  // the cash row's description; {} is the order id
};

// Products 1..count named "Product {n}" in category "C", costing 1 and selling at `price`. The
// caller holds the transaction.
inline void insert_seeded_items(db::Connection& connection, int count, double price) {
    for (int i = 1; i <= count; ++i) {
        db::execute(
            connection,
            "INSERT INTO items (name, category, cost_price, selling_price) VALUES (?1, 'C', "
            "1, ?2)",
            {"Product " + std::to_string(i), price});
    }
}

// Writes order number `index` (which picks its products) on `date` and answers its id. The caller
// holds the transaction.
inline std::int64_t insert_seeded_order(db::Connection& connection, const SeededOrder& order,
                                        int index, const std::string& date) {
    db::execute(connection,
                "INSERT INTO orders (date, payment_method, subtotal, total_amount, item_count) "
                "VALUES (?1, 'cash', 10, 10, ?2)",
                {date, order.lines});
    const std::int64_t order_id = db::last_insert_id(connection);
    for (int line = 0; line < order.lines; ++line) {
        db::execute(connection,
                    "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, "
                    "payment_method, order_id, item_discount) VALUES (?1, ?2, 1, ?3, ?3, 'cash', "
                    "?4, ?5)",
                    {(index + line) % order.items + 1, date, order.unit_price, order_id,
                     line == 0 ? order.first_line_discount : 0.0});
    }
    db::execute(connection,
                "INSERT INTO cash_flow (date, type, category, amount, description) VALUES "
                "(?1, 'IN', 'Sales', 10, ?2)",
                {date, fmt::format(fmt::runtime(order.cash_text), order_id)});
    return order_id;
}

}  // namespace tillora::bench
