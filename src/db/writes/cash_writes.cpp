/*
 * Writes the cash book: new rows, edits, changes of payment method, deletions, and the record that
 * ties a payment key to its row. Each row struct holds the values of one kind of write, and a
 * column list pairs them with fields of CashFlowEntry, so struct and list must change together.
 * The functions work on the caller's connection and begin no transaction themselves, so grouping
 * several writes is up to the caller.
 */
#include "db/writes/cash_writes.h"

#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/records/customer_records.h"
#include "db/writes/row_columns.h"
#include "db/writes/stored_amounts.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

// Its texts are views, so the caller's strings must stay alive until the write is done.
struct CashFlowRow {
    std::string_view date;
    std::string_view type;
    std::optional<std::string_view> category;
    double amount = 0.0;
    std::optional<std::string_view> description;
    std::string_view payment_method;
};

// Order matters: first_columns<5> below cuts by position, so payment_method has to stay last, and
// a column added before it shifts the cut.
constexpr auto k_new_cash_flow_columns =
    row_columns("cash_flow", column(&CashFlowEntry::date, &CashFlowRow::date),
                column(&CashFlowEntry::type, &CashFlowRow::type),
                column(&CashFlowEntry::category, &CashFlowRow::category),
                column(&CashFlowEntry::amount, &CashFlowRow::amount),
                column(&CashFlowEntry::description, &CashFlowRow::description),
                column(&CashFlowEntry::payment_method, &CashFlowRow::payment_method));

// An edit of a row's entry keeps where its money is: every column but the last.
constexpr auto k_edited_cash_flow_columns = first_columns<5>(k_new_cash_flow_columns);

// A sale's own row keeps its type and category; only these follow the sale.
struct SaleCashFlowRow {
    std::string_view date;
    double amount = 0.0;
    std::string_view description;
    std::string_view payment_method;
};

constexpr auto k_sale_cash_flow_columns =
    row_columns("cash_flow", column(&CashFlowEntry::date, &SaleCashFlowRow::date),
                column(&CashFlowEntry::amount, &SaleCashFlowRow::amount),
                column(&CashFlowEntry::description, &SaleCashFlowRow::description),
                column(&CashFlowEntry::payment_method, &SaleCashFlowRow::payment_method));

void require_paid_method(std::string_view payment_method) {
    // The match is exact, so another spelling or an empty text throws.
    if (payment_method != k_drawer_method && payment_method != k_online_method) {
        throw CommandError("A cash-book row's payment method must be cash or online");
    }
}

}  // namespace

std::int64_t insert_cash_flow(Connection& connection, std::string_view date, std::string_view type,
                              std::optional<std::string_view> category, double amount,
                              std::optional<std::string_view> description,
                              std::string_view payment_method) {
    // Both checks precede the insert, so a refused payment method leaves no row behind.
    require_storable({amount});
    require_paid_method(payment_method);
    insert_row(connection, k_new_cash_flow_columns,
               CashFlowRow{date, type, category, amount, description, payment_method});
    // SQLite keeps the last rowid per connection, so this must follow the insert on the same one,
    // with no other insert between.
    return last_insert_id(connection);
}

bool update_cash_flow(Connection& connection, std::int64_t id, std::string_view date,
                      std::string_view type, std::optional<std::string_view> category,
                      double amount, std::optional<std::string_view> description) {
    require_storable({amount});
    // The empty payment_method only fills the struct; it is not among the edited columns, so the
    // stored one stays. The result is false when no row has this id.
    return update_row(connection, k_edited_cash_flow_columns,
                      CashFlowRow{date, type, category, amount, description, {}},
                      "updated_at = CURRENT_TIMESTAMP", "id", id) > 0;
}

void update_sale_cash_flow(Connection& connection, std::int64_t id, std::string_view date,
                           double amount, std::string_view description,
                           std::string_view payment_method) {
    require_storable({amount});
    require_paid_method(payment_method);
    // Unlike update_cash_flow, this does not tell the caller whether a row had the id.
    update_row(connection, k_sale_cash_flow_columns,
               SaleCashFlowRow{date, amount, description, payment_method},
               "updated_at = CURRENT_TIMESTAMP", "id", id);
}

void set_cash_flow_payment_method(Connection& connection, std::int64_t id,
                                  std::string_view payment_method) {
    require_paid_method(payment_method);
    // The list binds the id as ?1 and the method as ?2, the reverse of their order in the SQL.
    execute(connection, "UPDATE cash_flow SET payment_method = ?2 WHERE id = ?1",
            {id, payment_method});
}

void delete_cash_flow(Connection& connection, std::int64_t id) {
    // An id without a row deletes nothing and raises no error.
    execute(connection, "DELETE FROM cash_flow WHERE id = ?1", {id});
}

void insert_payment_key(Connection& connection, std::string_view payment_key,
                        std::int64_t cash_flow_id, std::int64_t order_id,
                        std::optional<double> asked_amount) {
    // cash_flow_id is stored as payment_id, so the cash-book row has to be inserted first to have
    // an id to pass.
    execute(connection,
            "INSERT INTO payment_keys (payment_key, payment_id, order_id, asked_amount) "
            "VALUES (?1, ?2, ?3, ?4)",
            {payment_key, cash_flow_id, order_id, asked_amount});
}

}  // namespace tillora::db
