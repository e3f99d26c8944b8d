/*
 * Sums the cash book in one statement, split by direction and by drawer or online account, for one
 * date or for all. The balance is built from the same sums.
 */
#include "db/cash_reads.h"

#include <fmt/format.h>

#include "db/query.h"

namespace tillora::db {
namespace {

// IS NOT also holds for a NULL method, which != would drop from both accounts. COALESCE gives 0
// where SUM over no rows gives NULL.
constexpr std::string_view k_cash_book_sums =
    "SELECT CAST(COALESCE(SUM(CASE WHEN type = 'IN' AND payment_method IS NOT 'online' THEN "
    "amount ELSE 0.0 END), 0) AS REAL) as drawer_in, CAST(COALESCE(SUM(CASE WHEN type = 'OUT' AND "
    "payment_method IS NOT 'online' THEN amount ELSE 0.0 END), 0) AS REAL) as drawer_out, "
    "CAST(COALESCE(SUM(CASE WHEN type = 'IN' AND payment_method = 'online' THEN amount ELSE 0.0 "
    "END), 0) AS REAL) as online_in, CAST(COALESCE(SUM(CASE WHEN type = 'OUT' AND payment_method "
    "= 'online' THEN amount ELSE 0.0 END), 0) AS REAL) as online_out FROM cash_flow";

}  // namespace

CashBookSums cash_book_sums(Connection& connection, std::optional<std::string_view> date) {
    const auto sums = [](const Row& row) {
        // Rounded after adding, so the error of binary fractions (0.1 + 0.2 gives
        // 0.30000000000000004) does not show in the answer.
        const auto sum = [&](const char* column) { return round_to_cents(row.real(column)); };
        return CashBookSums{{sum("drawer_in"), sum("drawer_out")},
                            {sum("online_in"), sum("online_out")}};
    };
    if (!date) return fetch_one(connection, k_cash_book_sums, {}, sums);
    // The condition can simply be appended because the shared text ends at its FROM clause.
    static const std::string of_date = fmt::format("{} WHERE date = ?1", k_cash_book_sums);
    return fetch_one(connection, of_date, {*date}, sums);
}

json cash_balance(Connection& connection) {
    const CashBookSums sums = cash_book_sums(connection, std::nullopt);
    return json{{"balance", sums.drawer.net()}, {"total_in", sums.drawer.in},
                {"total_out", sums.drawer.out}, {"online_balance", sums.online.net()},
                {"online_in", sums.online.in},  {"online_out", sums.online.out}};
}

}  // namespace tillora::db
