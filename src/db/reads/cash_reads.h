#pragma once
// The cash book's reads shared by the terminal's cash commands, the LAN routes and the dashboard:
// the entries of a day or a range, newest first, and the sums of the drawer apart from online
// money.

#include <optional>
#include <string_view>

#include "db/connection.h"
#include "util/cents.h"
#include "util/json_writer.h"

namespace tillora::db {

// Newest first; rows of the same second (created_at holds whole seconds) by id, newest first.
inline constexpr std::string_view k_cash_entries_of_day =
    "SELECT * FROM cash_flow WHERE date = ?1 ORDER BY created_at DESC, id DESC";

// Both bounds inclusive; later dates first, then as for one day.
inline constexpr std::string_view k_cash_entries_of_range =
    "SELECT * FROM cash_flow WHERE date BETWEEN ?1 AND ?2 ORDER BY date DESC, created_at DESC, "
    "id DESC";

// Each sum is rounded to the cent, as every amount summed is one: a long sum of cents carries no
// binary noise into an answer.
struct MoneyFlow {
    double in = 0.0;
    double out = 0.0;
    double net() const { return round_to_cents(in - out); }
};

// The money in and out of the drawer (payment method "cash") and of the online accounts
// ("online"); a row whose type is neither IN nor OUT counts in neither sum.
struct CashBookSums {
    MoneyFlow drawer;
    MoneyFlow online;
};

// Over the rows of the date, or of every date when there is none: then from the sums the
// database keeps (db/cash_book_totals.h), which are those of the rows.
CashBookSums cash_book_sums(Connection& connection, std::optional<std::string_view> date);

// {"balance", "total_in", "total_out"} of the drawer and {"online_balance", "online_in",
// "online_out"} of the online money, over every row of every date.
json cash_balance(Connection& connection);

}  // namespace tillora::db
