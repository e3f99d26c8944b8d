/*
 * Sums the cash book's money in and out, keeping the drawer apart from the online accounts. One
 * date is summed from its cash_flow rows; a request for every date first asks for the kept totals
 * in cents and goes to the rows only when there are none. Both paths end in the same struct of
 * amounts, which cash_balance turns into JSON.
 */
#include "db/reads/cash_reads.h"

#include <fmt/format.h>

#include "db/cash_book_totals.h"
#include "db/query.h"

namespace tillora::db {
namespace {

// The four sums over the rows that `where` (a clause, or nothing) keeps.
std::string cash_book_sums_sql(std::string_view where) {
    const std::string account = cash_account_of("");
    const auto sum = [&](std::string_view type, std::string_view of, std::string_view name) {
        // Over no rows SUM yields NULL, which COALESCE makes the integer 0; the CAST turns that
        // into a REAL like any other sum.
        return fmt::format(
            "CAST(COALESCE(SUM(CASE WHEN type = '{}' AND {} = '{}' THEN amount ELSE 0.0 END), 0) "
            "AS REAL) as {}",
            type, account, of, name);
    };
    // The clause follows the table name directly, so it must begin with its own blank.
    return fmt::format("SELECT {}, {}, {}, {} FROM cash_flow{}", sum("IN", "drawer", "drawer_in"),
                       sum("OUT", "drawer", "drawer_out"), sum("IN", "online", "online_in"),
                       sum("OUT", "online", "online_out"), where);
}

CashBookSums sums_of_rows(Connection& connection, std::optional<std::string_view> date) {
    const auto sums = [](const Row& row) {
        const auto sum = [&](const char* column) { return round_to_cents(row.real(column)); };
        return CashBookSums{{sum("drawer_in"), sum("drawer_out")},
                            {sum("online_in"), sum("online_out")}};
    };
    if (!date) {
        static const std::string every_date = cash_book_sums_sql("");
        return fetch_one(connection, every_date, {}, sums);
    }
    static const std::string of_date = cash_book_sums_sql(" WHERE date = ?1");
    return fetch_one(connection, of_date, {*date}, sums);
}

// Turns whole cents into an amount: 1999 gives 19.99.
double money(std::int64_t cents) { return static_cast<double>(cents) / 100 + 0.0; }

}  // namespace

CashBookSums cash_book_sums(Connection& connection, std::optional<std::string_view> date) {
    if (date) return sums_of_rows(connection, date);
    const std::optional<CashBookCents> kept = kept_cash_book_cents(connection);
    // No kept totals is not an error: the rows are summed instead, which costs a pass over the
    // whole table.
    if (!kept) return sums_of_rows(connection, std::nullopt);
    return CashBookSums{{money(kept->drawer_in), money(kept->drawer_out)},
                        {money(kept->online_in), money(kept->online_out)}};
}

json cash_balance(Connection& connection) {
    const CashBookSums sums = cash_book_sums(connection, std::nullopt);
    return json{{"balance", sums.drawer.net()}, {"total_in", sums.drawer.in},
                {"total_out", sums.drawer.out}, {"online_balance", sums.online.net()},
                {"online_in", sums.online.in},  {"online_out", sums.online.out}};
}

}  // namespace tillora::db
