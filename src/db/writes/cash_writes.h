#pragma once
// The writes of cash-book rows shared by every command that books money and by the sample-data
// seeder. The caller holds the transaction; a failure throws CommandError with the database's
// message, an amount beyond the bound of stored_amounts.h k_amount_too_large.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// Answers the new row's id. An absent category or description is stored as NULL. The payment
// method is where the money is (k_drawer_method or k_online_method of db/reads/cash_book_links.h);
// any other is refused.
std::int64_t insert_cash_flow(Connection& connection, std::string_view date, std::string_view type,
                              std::optional<std::string_view> category, double amount,
                              std::optional<std::string_view> description,
                              std::string_view payment_method);

// Replaces the row's five values and stamps `updated_at`; answers whether a row had the id. Its
// payment method stays.
bool update_cash_flow(Connection& connection, std::int64_t id, std::string_view date,
                      std::string_view type, std::optional<std::string_view> category,
                      double amount, std::optional<std::string_view> description);

// Gives the row of an edited sale its new date, amount, description and payment method. Its type
// and category stay: the row still books the same sale.
void update_sale_cash_flow(Connection& connection, std::int64_t id, std::string_view date,
                           double amount, std::string_view description,
                           std::string_view payment_method);

// Moves the row's money to where its order's or sale's payment method says. `updated_at` stays:
// what the row books is unchanged.
void set_cash_flow_payment_method(Connection& connection, std::int64_t id,
                                  std::string_view payment_method);

void delete_cash_flow(Connection& connection, std::int64_t id);

// Ties a credit payment's key to the cash-book row that booked the payment, with the order it
// paid and the amount asked (none when all that was owed was asked).
void insert_payment_key(Connection& connection, std::string_view payment_key,
                        std::int64_t cash_flow_id, std::int64_t order_id,
                        std::optional<double> asked_amount);

}  // namespace tillora::db
