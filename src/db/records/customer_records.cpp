/*
 * Turns query rows into customer and credit records and into the single numbers behind the
 * dashboard. The pool overloads borrow a connection for the length of the call and pass on to the
 * connection overloads, which do the reading; code that already holds a connection should call
 * those directly.
 */
#include "db/records/customer_records.h"

namespace tillora::db {

// Only the base fields go through the generic reader. The balance is read last and on its own, so
// a failure there leaves its initial 0.0 and keeps the fields already read.
CustomerWithStats customer_with_stats_from_row(const Row& row) {
    CustomerWithStats customer{record_from_row<Customer>(row)};
    customer.order_count = row.integer("order_count");
    try {
        customer.credit_balance = row.real("credit_balance");
    } catch (const std::exception&) {
        // Any failed read of the balance counts as no credit.
    }
    return customer;
}

CreditBalance credit_balance_from_row(Connection& connection, std::string_view sql, Params params) {
    return fetch_one(connection, sql, params, record_from_row<CreditBalance>);
}

CreditBalance credit_balance_from_row(DbPool& pool, std::string_view sql, Params params) {
    auto connection = pool.acquire();
    return credit_balance_from_row(*connection, sql, params);
}

// The query must name its column count, as in SELECT COUNT(*) AS count, because the record is read
// by field name.
std::int64_t fetch_count_row(Connection& connection, std::string_view sql, Params params) {
    return fetch_one(connection, sql, params, record_from_row<CountRow>).count;
}

std::int64_t fetch_count_row(DbPool& pool, std::string_view sql, Params params) {
    auto connection = pool.acquire();
    return fetch_count_row(*connection, sql, params);
}

// Here the column must be named total.
double fetch_total_row(Connection& connection, std::string_view sql, Params params) {
    return fetch_one(connection, sql, params, record_from_row<TotalRow>).total;
}

double fetch_total_row(DbPool& pool, std::string_view sql, Params params) {
    auto connection = pool.acquire();
    return fetch_total_row(*connection, sql, params);
}

}  // namespace tillora::db
