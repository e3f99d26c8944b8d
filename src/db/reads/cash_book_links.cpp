#include "db/reads/cash_book_links.h"

#include <fmt/format.h>

#include <charconv>

#include "db/query.h"

namespace tillora::db {

std::string order_label(std::int64_t order_id) { return fmt::format("Order #{}", order_id); }

bool describes_order(std::string_view description, std::int64_t order_id) {
    const std::string label = order_label(order_id);
    if (!description.starts_with(label)) return false;
    if (description.size() == label.size()) return true;
    const char next = description[label.size()];
    return next < '0' || next > '9';
}

std::optional<std::int64_t> described_order_id(std::string_view description) {
    constexpr std::string_view k_prefix = "Order #";
    if (!description.starts_with(k_prefix)) return std::nullopt;
    const std::string_view rest = description.substr(k_prefix.size());
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    if (error != std::errc() || !describes_order(description, id)) return std::nullopt;
    return id;
}

std::vector<std::int64_t> order_cash_rows(Connection& connection, std::int64_t order_id) {
    // Two ranges of the description index hold exactly the texts describes_order accepts: the
    // label alone or followed by a byte below '0', and the label followed by one above '9' (up to
    // the label with its last digit raised). Between them lie the rows of orders 10, 12 or 123
    // when the label is "Order #1". The column compares bytes, as describes_order does.
    const std::string label = order_label(order_id);
    std::string past_label = label;
    ++past_label.back();
    // Two statements joined, as SQLite searches an OR of ranges through neither.
    return fetch_all(connection,
                     "SELECT id FROM cash_flow WHERE category = ?1 AND type = 'IN' AND "
                     "description >= ?2 AND description < ?2 || '0' UNION ALL SELECT id FROM "
                     "cash_flow WHERE category = ?1 AND type = 'IN' AND description >= ?2 || ':' "
                     "AND description < ?3 ORDER BY id",
                     {k_sales_category, label, past_label},
                     [](const Row& row) { return row.integer("id"); });
}

std::optional<std::int64_t> sale_cash_row(Connection& connection, std::string_view date,
                                          double amount, std::string_view description) {
    return fetch_optional(connection,
                          "SELECT id FROM cash_flow WHERE date = ?1 AND category = ?4 AND type = "
                          "'IN' AND amount = ?2 "
                          "AND description = ?3 LIMIT 1",
                          {date, amount, description, k_sales_category},
                          [](const Row& row) { return row.integer("id"); });
}

}  // namespace tillora::db
