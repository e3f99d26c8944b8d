#pragma once
// The cash book's reads shared by the terminal's cash commands and the LAN routes: the entries of
// a day or a range, newest first, and the all-time balance.

#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora::db {

// Newest first; rows of the same second (created_at holds whole seconds) by id, newest first.
inline constexpr std::string_view k_cash_entries_of_day =
    "SELECT * FROM cash_flow WHERE date = ?1 ORDER BY created_at DESC, id DESC";

// Both bounds inclusive; later dates first, then as for one day.
inline constexpr std::string_view k_cash_entries_of_range =
    "SELECT * FROM cash_flow WHERE date BETWEEN ?1 AND ?2 ORDER BY date DESC, created_at DESC, "
    "id DESC";

// {"balance", "total_in", "total_out"} over every row of every date; a row whose type is neither
// IN nor OUT counts in neither sum.
json cash_balance(Connection& connection);

}  // namespace tillora::db
