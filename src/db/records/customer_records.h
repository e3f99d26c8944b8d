#pragma once
// Customer, credit and cash records and the one-field rows of the dashboard figures.
// Fields are declared once in record_fields; readers and writers follow the row and JSON rules of
// record.h. Every command answers these in the value form (sorted keys).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "db/query.h"
#include "db/records/record.h"
#include "db/row.h"

namespace tillora::db {

// One row of `customers`.
struct Customer {
    std::int64_t id = 0;
    std::string name;
    std::string phone;
    std::optional<std::string> address;
    std::string status;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};

template <>
inline constexpr auto record_fields<Customer> = std::make_tuple(
    field("id", &Customer::id), field("name", &Customer::name), field("phone", &Customer::phone),
    field("address", &Customer::address), field("status", &Customer::status),
    field("created_at", &Customer::created_at), field("updated_at", &Customer::updated_at));

// A customer with the number of their orders and their unpaid credit.
struct CustomerWithStats : Customer {
    std::int64_t order_count = 0;
    double credit_balance = 0.0;
};

template <>
inline constexpr auto record_fields<CustomerWithStats> =
    std::tuple_cat(record_fields<Customer>,
                   std::make_tuple(field("order_count", &CustomerWithStats::order_count),
                                   field("credit_balance", &CustomerWithStats::credit_balance)));

// A customer who owes money on open credit orders.
struct CustomerWithCredit {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> address;
    std::optional<std::string> status;
    double credit_balance = 0.0;
    std::int64_t credit_orders_count = 0;
    std::optional<std::string> last_credit_date;
};

template <>
inline constexpr auto record_fields<CustomerWithCredit> = std::make_tuple(
    field("id", &CustomerWithCredit::id), field("name", &CustomerWithCredit::name),
    field("phone", &CustomerWithCredit::phone), field("address", &CustomerWithCredit::address),
    field("status", &CustomerWithCredit::status),
    field("credit_balance", &CustomerWithCredit::credit_balance),
    field("credit_orders_count", &CustomerWithCredit::credit_orders_count),
    field("last_credit_date", &CustomerWithCredit::last_credit_date));

// Totals over all open credit orders that name a customer.
struct CreditSummary {
    std::int64_t customers_with_credit = 0;
    double total_credit = 0.0;
    std::int64_t total_credit_orders = 0;
    std::optional<std::string> oldest_credit_date;
};

template <>
inline constexpr auto record_fields<CreditSummary> =
    std::make_tuple(field("customers_with_credit", &CreditSummary::customers_with_credit),
                    field("total_credit", &CreditSummary::total_credit),
                    field("total_credit_orders", &CreditSummary::total_credit_orders),
                    field("oldest_credit_date", &CreditSummary::oldest_credit_date));

// The open credit of one customer or of all customers.
struct CreditBalance {
    double total_credit = 0.0;
    std::int64_t credit_count = 0;
};

template <>
inline constexpr auto record_fields<CreditBalance> =
    std::make_tuple(field("total_credit", &CreditBalance::total_credit),
                    field("credit_count", &CreditBalance::credit_count));

// One row of the cash book (`cash_flow`). The payment method says where the money is: "cash" in
// the drawer, "online" in the shop's online accounts.
struct CashFlowEntry {
    std::int64_t id = 0;
    std::string date;
    std::string type;
    std::optional<std::string> category;
    double amount = 0.0;
    std::optional<std::string> description;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::string payment_method;
};

template <>
inline constexpr auto record_fields<CashFlowEntry> = std::make_tuple(
    field("id", &CashFlowEntry::id), field("date", &CashFlowEntry::date),
    field("type", &CashFlowEntry::type), field("category", &CashFlowEntry::category),
    field("amount", &CashFlowEntry::amount), field("description", &CashFlowEntry::description),
    field("created_at", &CashFlowEntry::created_at),
    field("updated_at", &CashFlowEntry::updated_at),
    field("payment_method", &CashFlowEntry::payment_method));

// The one-field rows of the dashboard figures; never written as JSON.
struct CountRow {
    std::int64_t count = 0;
};
template <>
inline constexpr auto record_fields<CountRow> = std::make_tuple(field("count", &CountRow::count));

struct TotalRow {
    double total = 0.0;
};
template <>
inline constexpr auto record_fields<TotalRow> = std::make_tuple(field("total", &TotalRow::total));

// ---- named operations -------------------------------------------------------------------------

inline Customer customer_from_row(const Row& row) { return record_from_row<Customer>(row); }
inline json customer_to_json(const Customer& customer) { return record_to_json(customer); }

// A `credit_balance` that cannot be read as a real counts as 0.0; the other fields throw.
CustomerWithStats customer_with_stats_from_row(const Row& row);

inline CustomerWithCredit customer_with_credit_from_row(const Row& row) {
    return record_from_row<CustomerWithCredit>(row);
}
inline json customer_with_credit_to_json(const CustomerWithCredit& customer) {
    return record_to_json(customer);
}

inline CreditSummary credit_summary_from_row(const Row& row) {
    return record_from_row<CreditSummary>(row);
}
inline json credit_summary_to_json(const CreditSummary& summary) { return record_to_json(summary); }

// Runs the query and reads its one row; no row fails with "no rows returned by a query that
// expected to return at least one row". A second row is not read.
CreditBalance credit_balance_from_row(DbPool& pool, std::string_view sql, Params params = {});
CreditBalance credit_balance_from_row(Connection& connection, std::string_view sql,
                                      Params params = {});
inline json credit_balance_to_json(const CreditBalance& balance) { return record_to_json(balance); }

inline CashFlowEntry cash_flow_entry_from_row(const Row& row) {
    return record_from_row<CashFlowEntry>(row);
}
inline json cash_flow_entry_to_json(const CashFlowEntry& entry) { return record_to_json(entry); }

// The `count` (integer) or `total` (real) of the query's one row; no row fails as above.
std::int64_t fetch_count_row(DbPool& pool, std::string_view sql, Params params = {});
std::int64_t fetch_count_row(Connection& connection, std::string_view sql, Params params = {});
double fetch_total_row(DbPool& pool, std::string_view sql, Params params = {});
double fetch_total_row(Connection& connection, std::string_view sql, Params params = {});

}  // namespace tillora::db
