#pragma once
// How automatic cash-book rows are tied to the order or sale that wrote them, and the reads that
// find those rows again. There is no link column: the category, the type and the description
// text are the link. The texts themselves are the sales service's (services/sales/
// cash_book_texts.h); an order's text begins with its label, which the reads here match.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace tillora::db {

constexpr std::string_view k_sales_category = "Sales";
constexpr std::string_view k_credit_payment_category = "Credit Payment";
constexpr std::string_view k_sales_return_category = "Sales Return";

// Where a row's money is, as stored: the drawer's, or the online accounts'.
constexpr std::string_view k_drawer_method = "cash";
constexpr std::string_view k_online_method = "online";

// "Order #{id}", the head of every cash-book text of an order, and the whole text of an order
// taken through the LAN route.
std::string order_label(std::int64_t order_id);

// True when the description begins with "Order #" and the id, and the character after the id, if
// any, is not a digit: order 1 never claims the rows of orders 10, 12 or 123.
bool describes_order(std::string_view description, std::int64_t order_id);

// The order that a text describes_order accepts is about; none for any other text.
std::optional<std::int64_t> described_order_id(std::string_view description);

// The ids of the order's "Sales" IN rows (those whose description describes_order accepts), in
// the order they were written.
std::vector<std::int64_t> order_cash_rows(Connection& connection, std::int64_t order_id);

// The first "Sales" IN row with exactly this date, amount and description, as a single sale wrote
// it; nothing when the row was edited, deleted or its item renamed since.
std::optional<std::int64_t> sale_cash_row(Connection& connection, std::string_view date,
                                          double amount, std::string_view description);

}  // namespace tillora::db
