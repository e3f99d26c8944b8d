#pragma once
// The cash book's all-time sums in and out of the drawer and of the online accounts, kept up to
// date by the database's own triggers on every insert, edit and deletion of a cash-book row, so
// the balance is read from four rows instead of the whole history. Every writer counts alike:
// the commands, the LAN routes, the seeder, a restore and the sqlite3 tool.
//
// A sum is kept in whole cents. A row whose amount is not a whole cent as the program writes it
// (rows of an older release or of another tool can carry any real number) is counted apart
// instead, and while any such row exists the sums are read from the rows themselves, so the
// figures stay those of the plain sum, to the cent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/pool.h"

namespace tillora::db {

// The account of a cash-book row: "online" for the payment method exactly "online", "drawer" for
// every other. `row` prefixes the column ("", "NEW.", "f.").
std::string cash_account_of(std::string_view row);

// Creates the totals' table, its triggers and its sums from the rows already stored, in one
// transaction, when the table is missing; an upgrade step, run at each opening after the tables
// exist. A file that has the table has had its triggers since it was made.
void prepare_cash_book_totals(DbPool& pool);

// The kept sums in cents, in and out of each account; none while a row is counted apart, or
// once a sum has outgrown SQLite's integers (which then turns it into a real number).
struct CashBookCents {
    std::int64_t drawer_in = 0;
    std::int64_t drawer_out = 0;
    std::int64_t online_in = 0;
    std::int64_t online_out = 0;
};
std::optional<CashBookCents> kept_cash_book_cents(Connection& connection);

}  // namespace tillora::db
